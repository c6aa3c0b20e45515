/*
 * Drives Traffic frame by frame in a test runtime and checks that its cars stay on the road, never
 * overlap, queue behind a parked taxi, repeat for a given seed and cope with the loss of a car's
 * object. Each test sets the road network and the limits on the component before the first frame,
 * because the cars are there to inspect once a frame has run. After that the tests read the live
 * car list, where a lane index and a distance s along that lane say where a car is.
 */
#include "roads/traffic.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/game_object.hpp"
#include "engine/rigid_body.hpp"
#include "roads/city_colliders.hpp"
#include "roads/road_network.hpp"
#include "support/test_runtime.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl {
namespace {

// Footprints of two cars (1.8 x 4.4 m) overlap: separating-axis test on the ground.
bool overlap(const GameObject& a, const GameObject& b) {
    // Half width first, half length second, in the same order as the right and forward axes that
    // the lambda below returns.
    const Vec2 half{0.9f, 2.2f};
    auto axes = [](const GameObject& o) {
        const Vec3 f = o.forward();
        return std::pair{Vec2{f.z, -f.x}, Vec2{f.x, f.z}};
    };
    const Vec3 d3 = b.position() - a.position();
    const Vec2 d{d3.x, d3.z};
    const auto [ar, af] = axes(a);
    const auto [br, bf] = axes(b);
    auto dot = [](Vec2 u, Vec2 v) { return u.x * v.x + u.y * v.y; };
    // Two rectangles are apart as soon as their shadows on one of these four axes leave a gap, so
    // a single gap settles it. Side by side and parallel, 2 m between centres beats 0.9 + 0.9 =
    // 1.8 on the right axis: no overlap. Exact contact counts as overlap, since the comparison is
    // strict.
    for (Vec2 axis : {ar, af, br, bf}) {
        const float ra = half.x * std::fabs(dot(ar, axis)) + half.y * std::fabs(dot(af, axis));
        const float rb = half.x * std::fabs(dot(br, axis)) + half.y * std::fabs(dot(bf, axis));
        if (std::fabs(dot(d, axis)) > ra + rb) return false;
    }
    return true;
}

std::shared_ptr<const RoadNetwork> test_city() {
    return std::make_shared<const RoadNetwork>(
        RoadNetwork::load(std::string(FARELINE_SOURCE_ASSETS) + "/test_city.json"));
}

TEST(Traffic, KeepsToTheLanesForAMinuteWithoutCrashing) {
    test::TestRuntime t;
    GameObject* o = t->create("traffic");
    auto* traffic = o->add<Traffic>();
    traffic->roads = test_city();
    traffic->max_cars = 30;
    traffic->density = 12.0f;
    traffic->seed = 7;
    t.frames(1, 0.02);
    // Kept as a reference for the whole minute, so the loops below see each car's current lane and
    // s.
    const auto& cars = traffic->cars();
    ASSERT_EQ(cars.size(), 30u);
    std::vector<Vec3> start;
    for (const auto& c : cars) start.push_back(c.object->position());

    // Counts sightings, not turns: once a second each car then on a junction lane adds one, so a
    // car seen there twice adds two. Sixty samples of 30 cars give at most 1800.
    int turned = 0;
    for (int step = 0; step < 3000; ++step) {  // 60 s
        t->frame(0.02);
        for (std::size_t i = 0; i < cars.size(); ++i) {
            const Vec3 p = cars[i].object->position();
            ASSERT_EQ(traffic->roads->distance_off_road({p.x, p.y, p.z}), 0.0f) << "car " << i;
            // Starting at i + 1 tests each pair once: 435 pairs a step for 30 cars.
            for (std::size_t j = i + 1; j < cars.size(); ++j)
                ASSERT_FALSE(overlap(*cars[i].object, *cars[j].object))
                    << i << " and " << j << " at step " << step << " lanes " << cars[i].lane << "/"
                    << cars[j].lane << " s " << cars[i].s << "/" << cars[j].s;
        }
        if (step % 50 == 0)
            for (const auto& c : cars) turned += traffic->roads->lane(c.lane).junction >= 0;
    }
    // They drove: most cars are far from where they started.
    int moved = 0;
    // This is straight-line distance, so a car that has circled back near its start does not
    // count; the bound of 20 leaves room for those.
    for (std::size_t i = 0; i < cars.size(); ++i)
        moved += distance(start[i], cars[i].object->position()) > 50.0f;
    EXPECT_GT(moved, 20);
    EXPECT_GT(turned, 30);
}

TEST(Traffic, StopsBehindTheTaxiAndGoesOnWhenItLeaves) {
    test::TestRuntime t;
    auto roads =
        std::make_shared<const RoadNetwork>(RoadNetwork::from_json(nlohmann::json::parse(R"({
        "junctions": [{"id": "a", "pos": [0, 0]}, {"id": "b", "pos": [400, 0]}],
        "roads": [{"id": "long", "from": "a", "to": "b"}]})")));
    CityColliders::build(*t, *roads, nullptr);
    auto* traffic = t->create("traffic")->add<Traffic>();
    traffic->roads = roads;
    traffic->max_cars = 1;
    t.frames(1, 0.02);
    ASSERT_EQ(traffic->cars().size(), 1u);
    // Read again after many frames, so it relies on cars() giving out the live list and on its
    // elements staying in place.
    const Traffic::Car& car = traffic->cars()[0];
    // Park the taxi 40 m ahead of the car along its way (round the turning loop at the
    // end of the road if need be).
    int lane = car.lane;
    float s = car.s + 40.0f;
    // Carries s over to the following lane until it lies at least 5 m before a lane's end. On a
    // 390 m lane, s = 400 becomes 10 on the next one, while 388 becomes -2 and is raised to 5. A
    // lane shorter than 10 m is stepped over. Each lane passed needs a successor, as front() is
    // taken unchecked.
    while (s > roads->lane(lane).path.length() - 5.0f) {
        s -= roads->lane(lane).path.length();
        lane = roads->lane(lane).next.front();
        s = std::max(s, 5.0f);
    }
    const btVector3 at = roads->lane(lane).path.point_at(s);
    const btVector3 dir = roads->lane(lane).path.direction_at(s);
    GameObject* taxi = t->create("taxi");
    taxi->local_position = {at.x(), 0.6f, at.z()};
    taxi->local_rotation = Quat::look_rotation({dir.x(), 0, dir.z()});
    VehicleController::make_taxi(*taxi);
    t->input().set_key(Key::Space, true);  // handbrake on, parked
    t.seconds(20, 0.02);
    // The distances below mean something only while both are measured along the same lane, so a
    // mismatch ends the test here.
    ASSERT_EQ(car.lane, lane) << "the car got past the parked taxi";
    EXPECT_LT(car.speed, 0.1f);
    EXPECT_GT(s - car.s, 4.4f);   // bumpers apart
    EXPECT_LT(s - car.s, 12.0f);  // but queued up close
    // The taxi leaves the road: the car drives on.
    taxi->get<RigidBody>()->set_kinematic(true);
    // The body was made kinematic first, so the simulation's forces do not push it about; 30 m
    // along z is well clear of a road that runs along x.
    taxi->set_position({at.x(), 0.6f, at.z() + 30.0f});
    t.seconds(3, 0.02);
    EXPECT_GT(car.speed, 3.0f);
}

TEST(Traffic, SameSeedSameTraffic) {
    std::vector<Vec3> runs[2];
    // Each run gets a runtime of its own, destroyed before the next begins, so the seed has to
    // account for the match.
    for (auto& run : runs) {
        test::TestRuntime t;
        auto* traffic = t->create("traffic")->add<Traffic>();
        traffic->roads = test_city();
        traffic->seed = 3;
        t.seconds(10, 0.02);
        for (const auto& c : traffic->cars()) run.push_back(c.object->position());
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Two empty runs would compare equal too.
    EXPECT_FALSE(runs[0].empty());
}

// A car's object destroyed on its own (by a game piece, say): it leaves the road and the
// others drive on; nothing writes to its freed object.
TEST(Traffic, ACarDestroyedOnItsOwnLeavesTheRoad) {
    test::TestRuntime t;
    auto* traffic = t->create("traffic")->add<Traffic>();
    traffic->roads = test_city();
    traffic->max_cars = 10;
    traffic->density = 12.0f;
    t.frames(1, 0.02);
    ASSERT_EQ(traffic->cars().size(), 10u);
    GameObject* gone = traffic->cars()[3].object.get();
    t->destroy(gone);
    t.seconds(5, 0.02);
    int on_road = 0;
    // The destroyed car keeps its slot in the list, marked by a negative lane, so slot 3 can still
    // be looked up below.
    for (const auto& c : traffic->cars()) on_road += c.lane >= 0;
    EXPECT_EQ(on_road, 9);
    EXPECT_EQ(traffic->object().child_count(), 9u);
    EXPECT_FALSE(traffic->cars()[3].object);
}

}  // namespace
}  // namespace fl
