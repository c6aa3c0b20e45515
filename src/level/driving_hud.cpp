/*
 * Builds the corner map's streets from the road network at start, then on each late update decides
 * whether the display is visible and refreshes it. The coin count taken at start is subtracted
 * later to get this level's coins. Coins and their pop are handled before the early return for a
 * hidden display; speed, distance and map wait until it is visible. The last shown numbers are
 * kept as members, so a text is rewritten when its number changes and not on each frame.
 */
#include "level/driving_hud.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/game_object.hpp"
#include "engine/minimap_view.hpp"
#include "engine/rect_transform.hpp"
#include "engine/runtime.hpp"
#include "engine/text.hpp"
#include "level/game_manager.hpp"
#include "level/level_manager.hpp"
#include "level/route_guide.hpp"
#include "level/taxi_coin.hpp"
#include "roads/road_network.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl {

namespace {

bool shown(const GameObject* o) {
    return o != nullptr && o->active_in_hierarchy();
}

// Metres shown in steps that do not flicker while driving: 10 m, 5 m close to the end.
int rounded_metres(float m) {
    // Rounds to the nearest step: 97 m gives 19.4 steps of 5 and shows 95, while 234 m gives 23.4
    // steps of 10 and shows 230.
    const int step = m < 100.0f ? 5 : 10;
    return static_cast<int>(std::lround(m / static_cast<float>(step))) * step;
}

}  // namespace

void DrivingHud::start() {
    count_at_start_ = TaxiCoin::count;
    if (coin_pop) {
        if (auto* rt = coin_pop->game_object()->get<RectTransform>())
            pop_base_y_ = rt->anchored_position.y;
        coin_pop->game_object()->set_active(false);
    }
    if (!map || !roads) return;
    map->streets.clear();
    for (const RoadNetwork::Road& r : roads->roads()) {
        MinimapView::Street s;
        s.width = 2.0f * r.half_width();
        for (const btVector3& p : r.centre.points()) s.points.push_back({p.x(), p.z()});
        map->streets.push_back(std::move(s));
    }
    // Junction squares, so the streets meet.
    for (const RoadNetwork::Junction& j : roads->junctions()) {
        // With fewer than two roads there is nothing to join.
        if (j.roads.size() < 2) continue;
        const Vec2 c{j.position.x(), j.position.z()};
        MinimapView::Street s;
        s.width = 2.0f * j.radius;
        // A short segment along x stands for the square: radius 6 puts its ends 3 m either side of
        // the centre and makes it 12 m wide.
        s.points = {c - Vec2{j.radius * 0.5f, 0}, c + Vec2{j.radius * 0.5f, 0}};
        map->streets.push_back(std::move(s));
    }
    ++map->streets_version;
}

void DrivingHud::late_update() {
    if (!root) return;
    GameManager* gm = GameManager::instance;
    LevelManager* lm = LevelManager::instance;
    const RouteGuide* guide = RouteGuide::instance;
    GameObject* taxi = lm ? lm->player : nullptr;
    // A panel that is not wired counts as not shown, so it does not hide the display.
    const bool show = taxi && guide && guide->active() && gm && !shown(gm->pauseMenu) &&
                      !shown(gm->completepanel);
    if (root->active_self() != show) root->set_active(show);

    // Coins count on while hidden, so a pop never reports a coin twice.
    const int points = TaxiCoin::count - count_at_start_;
    if (points != coin_points_) {
        // coin_points_ starts at -1, so the first pass writes the number without a pop. Coins
        // taken between two passes are added up: going from 20 to 60 pops "+40". A coin during a
        // running pop replaces its text and restarts its time.
        if (coin_points_ >= 0 && points > coin_points_ && coin_pop) {
            coin_pop->text = "+" + std::to_string(points - coin_points_);
            pop_left_ = pop_seconds;
        }
        coin_points_ = points;
        if (coins) coins->text = std::to_string(points);
    }
    if (coin_pop) {
        pop_left_ = std::max(0.0f, pop_left_ - runtime().time().delta_time);
        const bool popping = pop_left_ > 0.0f;
        if (coin_pop->game_object()->active_self() != popping)
            coin_pop->game_object()->set_active(popping);
        if (popping) {
            // t runs from 0 to 1 over the pop. The text stays opaque up to 0.7 and then fades: at
            // t = 0.85 its alpha is 0.5 and it has risen 20.4 units above its starting height.
            const float t = 1.0f - pop_left_ / pop_seconds;
            coin_pop->color.a = t < 0.7f ? 1.0f : (1.0f - t) / 0.3f;
            if (auto* rt = coin_pop->game_object()->get<RectTransform>())
                rt->anchored_position.y = pop_base_y_ + 24.0f * t;
        }
    }
    if (!show) return;

    if (speed) {
        const auto* car = taxi->get<VehicleController>();
        // From m/s to km/h without the sign, so reversing at -5 m/s reads 18.
        const int kmh = car ? static_cast<int>(std::lround(std::fabs(car->speed()) * 3.6f)) : 0;
        if (kmh != shown_speed_) {
            shown_speed_ = kmh;
            speed->text = std::to_string(kmh) + " km/h";
        }
    }
    if (distance) {
        // -1 stands for no route and is shown as dashes.
        const int m = guide->route().found() ? rounded_metres(guide->remaining()) : -1;
        if (m != shown_metres_) {
            shown_metres_ = m;
            distance->text = m < 0 ? "-- m" : std::to_string(m) + " m";
        }
    }
    if (map) {
        const Vec3 p = taxi->position();
        const Vec3 f = taxi->forward();
        map->centre = {p.x, p.z};
        // Heading 0 looks along +z and grows towards +x. The old heading is kept when the nose
        // points almost straight up or down, where the flat direction means nothing.
        if (f.x * f.x + f.z * f.z > 1e-6f) map->heading = std::atan2(f.x, f.z);
        map->has_target = true;
        map->target = {guide->target().x, guide->target().z};
        map->route.clear();
        const Polyline& path = guide->route().path();
        if (guide->route().found()) {
            map->route.push_back({p.x, p.z});
            // Enough of it to leave the map; the rest would be clipped anyway.
            const float end = std::min(path.length(), guide->progress() + map->radius * 3.0f);
            // The line starts at the taxi itself, so it meets the car even beside the route. With
            // progress 100 and radius 60 the end is 280: points follow at 104, 110 and so on to
            // 278, and the end point is added after the loop.
            for (float s = guide->progress() + 4.0f; s < end; s += 6.0f) {
                const btVector3 q = path.point_at(s);
                map->route.push_back({q.x(), q.z()});
            }
            const btVector3 q = path.point_at(end);
            map->route.push_back({q.x(), q.z()});
        }
    }
}

}  // namespace fl
