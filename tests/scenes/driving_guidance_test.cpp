/*
 * Tests what guides the player to the drop-off: the planned route, its replanning, the driving HUD
 * and the minimap's place on the screen. Planned routes are walked metre by metre against the
 * shared city's roads and building footprints, both straight from the planner and as the guide
 * holds them during play. The gameplay tests accept the fare first, because guidance is inactive
 * until then. The layout test gathers screen rectangles for several sizes and control schemes and
 * compares them pair by pair.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/minimap_view.hpp"
#include "engine/ui_event_system.hpp"
#include "level/driving_hud.hpp"
#include "level/route_guide.hpp"
#include "level/taxi_coin.hpp"
#include "platform/ads/ad_size.hpp"
#include "roads/route_planner.hpp"
#include "scenes/city_layout.hpp"
#include "scenes/gameplay_fixture.hpp"
#include "scenes/handed_layout.hpp"
#include "vehicle/driving_controls.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl {
namespace {

using test::GameplayScene;

btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}

// Moves the point into the building's own frame, by subtracting the centre and turning back by the
// yaw, then compares it with half the size on each axis. Height is ignored. With a width of 20, a
// local x of 9 is inside, while 10 lies on the wall and counts as outside.
bool inside_building(const RoadNetwork::Building& b, const btVector3& p) {
    const Vec3 d{p.x() - b.position.x(), 0, p.z() - b.position.z()};
    // The yaw is held in radians and Quat::euler is given degrees, hence the conversion; the minus
    // sign undoes the building's turn.
    const Vec3 local = Quat::euler(0, -b.yaw * 180.0f / 3.14159265f, 0) * d;
    return std::fabs(local.x) < b.size.x() * 0.5f && std::fabs(local.z) < b.size.z() * 0.5f;
}

// Every metre of a route lies on the pavement of a street and outside every footprint.
void expect_on_streets(const RoadNetwork& roads, const Route& route, const std::string& what) {
    // An ASSERT here leaves only this helper, so a calling test carries on with its next
    // statement.
    ASSERT_TRUE(route.found()) << what;
    // Samples at 0, 1, 2 and so on, so the last stretch under a metre may go unsampled: a route of
    // 10.4 m is last checked at 10.
    for (float s = 0; s <= route.length(); s += 1.0f) {
        const btVector3 p = route.path().point_at(s);
        EXPECT_LT(roads.distance_off_road(p), 0.5f) << what << " at " << s << " m";
        for (const auto& b : roads.buildings())
            ASSERT_FALSE(inside_building(b, p)) << what << " crosses a building at " << s << " m";
    }
}

TEST(RouteGuidance, EveryFareIsRoutedAlongTheStreets) {
    auto city = CityLayout::shared();
    RoutePlanner planner(city->roads());
    ASSERT_FALSE(city->roads().buildings().empty());
    for (const auto& level : city->levels()) {
        // The planner takes the way the taxi faces as well as its position, so the route starts in
        // the direction the car can drive off.
        const Vec3 heading = level.pickup.rotation * Vec3::forward();
        const Route r =
            planner.plan(bt(level.pickup.position), bt(heading), bt(level.dropoff.position));
        expect_on_streets(city->roads(), r, "level " + std::to_string(level.number));
        // A way along streets cannot be much shorter than the straight line. The one per cent
        // leaves room for ends that do not fall exactly on the two positions: 200 m apart asks for
        // more than 198 m.
        EXPECT_GT(r.length(), (level.dropoff.position - level.pickup.position).length() * 0.99f);
    }
}

TEST_F(GameplayScene, GuidancePlansAgainAfterAWrongTurnAndGoesAtTheDropOff) {
    start(3);
    t.seconds(1);
    RouteGuide* guide = RouteGuide::instance;
    ASSERT_NE(guide, nullptr);
    EXPECT_FALSE(guide->active()) << "nothing to guide during the pick-up";
    take_the_fare();
    t.frames(2);
    ASSERT_TRUE(guide->active());
    ASSERT_TRUE(guide->route().found());
    const auto& roads = CityLayout::shared()->roads();
    expect_on_streets(roads, guide->route(), "the first plan");
    // plans() counts upwards, so replanning shows as a higher number even where two routes look
    // alike.
    const std::uint64_t first = guide->plans();
    const float first_left = guide->remaining();

    // A wrong turn: the taxi ends up on a lane the route does not take, well away from it.
    GameObject* taxi = lm().player;
    const Vec3 here = taxi->position();
    // Stays -1 until a lane fits, which both ends the search at the first match and lets the
    // ASSERT below tell that none was found.
    int wrong = -1;
    btVector3 wrong_at{0, 0, 0};
    for (int i = 0; i < static_cast<int>(roads.lanes().size()) && wrong < 0; ++i) {
        const auto& lane = roads.lane(i);
        if (lane.road < 0) continue;
        const btVector3 mid = lane.path.point_at(lane.path.length() * 0.5f);
        const float from_taxi = (mid - bt(here)).length();
        // Far enough to be a real departure, yet still in the taxi's neighbourhood.
        if (from_taxi < 40 || from_taxi > 120) continue;
        // The lane's middle must also be at least 15 from the current route, or the taxi would
        // still count as being near its way and might not need a new plan.
        if (guide->route().path().project(mid).distance < 15) continue;
        wrong = i;
        wrong_at = mid;
    }
    ASSERT_GE(wrong, 0);
    const btVector3 dir =
        roads.lane(wrong).path.direction_at(roads.lane(wrong).path.length() * 0.5f);
    // Only the ground position changes; the taxi keeps its own height, since the lane's points are
    // used for x and z alone.
    taxi->set_position({wrong_at.x(), here.y, wrong_at.z()});
    taxi->set_rotation(Quat::look_rotation({dir.x(), 0, dir.z()}));
    // A single frame has to be enough for the guide to notice and plan again.
    t.frames(1);
    EXPECT_GT(guide->plans(), first);
    const btVector3 start = guide->route().path().points().front();
    EXPECT_LT((start - bt(taxi->position())).length(), 4.0f) << "the new way starts at the taxi";
    expect_on_streets(roads, guide->route(), "the new plan");
    EXPECT_NE(guide->remaining(), first_left);
    GameObject* zone = t->find_with_tag("DROP");
    const btVector3 end = guide->route().path().points().back();
    EXPECT_LT((end - bt(zone->position())).length(), 6.0f) << "still ends at the drop-off";

    // Driving on along the new way does not plan again.
    const std::uint64_t replanned = guide->plans();
    // Guards against a guide that plans anew every frame: over 30 frames the count must not move.
    t.frames(30);
    EXPECT_EQ(guide->plans(), replanned);
    GameObject* beacon = t->find("RouteBeacon");
    ASSERT_NE(beacon, nullptr);
    EXPECT_TRUE(beacon->active_self());
    // Height is left out, so the beacon may stand above or below the zone's centre.
    EXPECT_LT(Vec3(beacon->position().x - zone->position().x, 0,
                   beacon->position().z - zone->position().z)
                  .length(),
              0.1f);
}

TEST_F(GameplayScene, HudCountsThisLevelsCoinsWithAPop) {
    start(2);
    take_the_fare();
    t.frames(2);
    auto* hud = t->find("DrivingHud")->get<DrivingHud>();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->root->active_self());
    EXPECT_EQ(hud->coins->text, "0") << "this level's coins, whatever the run collected before";
    GameObject* coin = t->find_with_tag("Coin");
    ASSERT_NE(coin, nullptr);
    lm().player->get<TaxiCoin>()->collect(*coin);
    t.frames(1);
    // One coin is worth 20, shown both in the total and in the "+20" pop.
    EXPECT_EQ(hud->coins->text, "20");
    EXPECT_TRUE(hud->coin_pop->game_object()->active_self());
    EXPECT_EQ(hud->coin_pop->text, "+20");
    // The pop hides itself on game time, so 1.2 seconds must be enough for it to go.
    t.seconds(1.2);
    EXPECT_FALSE(hud->coin_pop->game_object()->active_self());
    EXPECT_NE(hud->distance->text.find(" m"), std::string::npos);
    EXPECT_NE(hud->speed->text.find("km/h"), std::string::npos);
    gm().pause();
    t.frames(1);
    EXPECT_FALSE(hud->root->active_self()) << "the pause panel has the screen";
    gm().resume();
}

// Looks the name up among the elements the UI is drawing and returns the first match. Something
// hidden or absent gives an empty rectangle, so callers that need a drawn widget check the width.
Rect screen_rect_of(Runtime& rt, const std::string& name) {
    for (const UiElement& e : rt.ui().draw_order())
        if (e.object->name == name) return e.screen;
    return {};
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: x 0 with
// width 10 clears a neighbour starting at x 10.
bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST_F(GameplayScene, MinimapAndHudStayClearOfControlsAndBadgesAtEveryScreenSize) {
    start(1);
    take_the_fare();
    struct Size {
        int w, h;
    };
    for (Size size : {Size{800, 600}, Size{1280, 720}, Size{1920, 1080}, Size{2400, 1080}}) {
        t->app().set_screen_size(size.w, size.h);
        // The badges' canvas fits the screen when shown (a device's size is fixed at start).
        gm().drvcanvas1->set_active(false);
        gm().drvcanvas1->set_active(true);
        // Five combinations at each of four sizes, 20 layouts in all; tilt is tried right-handed
        // only.
        for (auto [scheme, left] : {std::pair{ControlSchemeKind::SteeringWheel, false},
                                    {ControlSchemeKind::TouchButtons, false},
                                    {ControlSchemeKind::Tilt, false},
                                    {ControlSchemeKind::SteeringWheel, true},
                                    {ControlSchemeKind::TouchButtons, true}}) {
            DrivingControls::select(scheme);
            DrivingControls::set_left_handed(left);
            // Must follow both setters, as it lays the scene out for the hand just chosen; the
            // frames after it let the widgets settle before their rectangles are read.
            HandedLayout::follow_all(*t);
            t.frames(3);
            const std::string at = std::to_string(size.w) + "x" + std::to_string(size.h) +
                                   " scheme " + std::to_string(static_cast<int>(scheme)) +
                                   (left ? " left-handed" : "");
            std::vector<std::pair<std::string, Rect>> ours;
            for (const char* n : {"Minimap", "Gauge", "Horn"}) {
                const Rect r = screen_rect_of(*t, n);
                // Stops here on a widget that is not drawn, because an empty rectangle could meet
                // the bounds checks below without proving anything.
                ASSERT_GT(r.w, 0) << n << " " << at;
                EXPECT_GE(r.x, 0) << n << " " << at;
                EXPECT_GE(r.y, 0) << n << " " << at;
                EXPECT_LE(r.x + r.w, size.w) << n << " " << at;
                EXPECT_LE(r.y + r.h, size.h) << n << " " << at;
                ours.emplace_back(n, r);
            }
            // The map sits on the wheel's side of the screen.
            EXPECT_EQ(ours[0].second.x > size.w * 0.5f, left) << at;
            std::vector<std::pair<std::string, Rect>> theirs;
            // The banner the level shows at the top centre while driving: the badges clear it.
            const Vec2 size_px = AdSize::banner().pixels(size.w, size.h);
            // Screen y grows upwards, so the top edge is the height minus the banner's own. A
            // banner of 400 by 60 on 1280 by 720 would sit at x 440, y 660.
            const Rect banner{(size.w - size_px.x) * 0.5f, size.h - size_px.y, size_px.x,
                              size_px.y};
            theirs.emplace_back("banner", banner);
            for (const char* n : {"PauseButton", "LevelBadge", "CashBadge"}) {
                theirs.emplace_back(n, screen_rect_of(*t, n));
                EXPECT_FALSE(overlap(theirs.back().second, banner))
                    << "banner covers " << n << " at " << at;
            }
            const Vec2 canvas = DrivingControls::canvas_size(
                {static_cast<float>(size.w), static_cast<float>(size.h)});
            // The controls are laid out in canvas units, and this factor brings them to pixels.
            // With a canvas 960 wide on a 1920 screen it is 2, so a widget at x 100 and 80 wide
            // becomes x 200 and 160 wide. The same factor serves both axes.
            const float k = static_cast<float>(size.w) / canvas.x;
            for (const ControlWidget& w :
                 lm().player->get<VehicleController>()->controls().layout())
                theirs.emplace_back(w.name,
                                    Rect{w.rect.x * k, w.rect.y * k, w.rect.w * k, w.rect.h * k});
            for (const auto& [a, ra] : ours) {
                for (const auto& [b, rb] : theirs)
                    EXPECT_FALSE(overlap(ra, rb)) << a << " covers " << b << " at " << at;
                for (const auto& [b, rb] : ours) {
                    // A widget always overlaps itself, so it is left out of its own comparison.
                    if (a == b) continue;
                    EXPECT_FALSE(overlap(ra, rb)) << a << " and " << b << " at " << at;
                }
            }
        }
    }
    // Scheme and hand are set through static calls rather than on this scene, so they are put back
    // to the right-handed wheel for whatever runs next in the process.
    DrivingControls::select(ControlSchemeKind::SteeringWheel);
    DrivingControls::set_left_handed(false);
}

}  // namespace
}  // namespace fl
