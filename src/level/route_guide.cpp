#include "level/route_guide.hpp"

#include <algorithm>
#include <cmath>

#include "engine/game_object.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/runtime.hpp"
#include "level/game_manager.hpp"
#include "level/level_manager.hpp"
#include "roads/route_planner.hpp"

namespace fl {

namespace {

btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 v3(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// Above the asphalt and its markings, so the strip never flickers through them.
constexpr float kStripLift = 0.11f;
// Metres between the strip's cross-sections; short enough to follow a junction's turn.
constexpr float kStripStep = 1.5f;

}  // namespace

RouteGuide* RouteGuide::instance = nullptr;

RouteGuide::~RouteGuide() {
    if (instance == this) instance = nullptr;
}

void RouteGuide::awake() {
    instance = this;
}

Vec3 RouteGuide::ahead(float metres) const {
    if (!route_.found() || route_.path().empty()) return target_;
    return v3(route_.path().point_at(progress_ + metres));
}

void RouteGuide::plan(const Vec3& from, const Vec3& heading) {
    route_ = RoutePlanner(*roads).plan(bt(from), bt(heading), bt(target_));
    progress_ = 0.0f;
    drawn_from_ = -1e9f;
    ++plans_;
}

void RouteGuide::late_update() {
    LevelManager* lm = LevelManager::instance;
    GameManager* gm = GameManager::instance;
    GameObject* taxi = lm ? lm->player : nullptr;
    const bool driving = gm && gm->DRVCANVAS && gm->DRVCANVAS->active_in_hierarchy();
    if (!zone_ || !zone_->active_in_hierarchy())
        zone_ = driving ? runtime().find_with_tag("DROP") : nullptr;
    const bool show = roads && taxi && driving && zone_;
    if (!show) {
        if (active_) route_ = {};
        active_ = false;
        if (strip && strip->active_self()) strip->set_active(false);
        if (beacon && beacon->active_self()) beacon->set_active(false);
        return;
    }
    const Vec3 p = taxi->position();
    const Vec3 zone = zone_->position();
    if (!active_ || !route_.found() || (zone - target_).length() > 0.5f) {
        target_ = zone;
        plan(p, taxi->forward());
    } else {
        // A lane's width off what was drawn (a wrong turn, a shove, a U-turn): the old way
        // no longer starts where the taxi is.
        auto proj = route_.path().project(bt(p), progress_ - 5.0f, progress_ + 40.0f);
        if (proj.distance > off_route) {
            plan(p, taxi->forward());
        } else {
            progress_ = std::max(progress_, proj.s);
        }
    }
    active_ = true;
    if (beacon) {
        if (!beacon->active_self()) beacon->set_active(true);
        beacon->set_position({target_.x, beacon->position().y, target_.z});
    }
    if (strip) {
        if (!route_.found()) {
            if (strip->active_self()) strip->set_active(false);
        } else {
            if (!strip->active_self()) strip->set_active(true);
            // Rebuilt every metre or so; the taxi's own progress hides what it drove over.
            if (std::fabs(progress_ - drawn_from_) > 1.0f) rebuild_strip();
        }
    }
}

void RouteGuide::rebuild_strip() {
    drawn_from_ = progress_;
    if (runtime().headless()) return;  // a picture only, and there is no window to show it
    if (!mesh_) {
        mesh_ = std::make_shared<Mesh>();
        mesh_->name = "route_strip";
        mesh_->shape = MeshShape::Custom;
        if (auto* r = strip->get<MeshRenderer>()) r->mesh = mesh_;
    }
    Mesh& m = *mesh_;
    m.positions.clear();
    m.normals.clear();
    m.uvs.clear();
    m.indices.clear();
    const Polyline& path = route_.path();
    // Starts just ahead of the bonnet so it reads as "this way" rather than under the car.
    const float s0 = std::min(progress_ + 3.0f, path.length());
    const float s1 = std::min(progress_ + strip_ahead, path.length());
    const float half = strip_width * 0.5f;
    for (float s = s0;; s += kStripStep) {
        const float at = std::min(s, s1);
        const btVector3 c = path.point_at(at);
        btVector3 d = path.direction_at(at);
        d.setY(0);
        if (d.length2() < 1e-6f) d = btVector3(0, 0, 1);
        d.normalize();
        const Vec3 side{d.z() * half, 0, -d.x() * half};
        const Vec3 centre = v3(c) + Vec3{0, kStripLift, 0};
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        m.positions.push_back(centre - side);
        m.positions.push_back(centre + side);
        m.normals.push_back({0, 1, 0});
        m.normals.push_back({0, 1, 0});
        m.uvs.push_back({0, at});
        m.uvs.push_back({1, at});
        if (base >= 2) {
            for (std::uint32_t i : {base - 2, base, base - 1, base - 1, base, base + 1})
                m.indices.push_back(i);
        }
        if (at >= s1) break;
    }
    ++m.version;
}

}  // namespace fl
