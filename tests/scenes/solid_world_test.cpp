// What the taxi meets in the street: props stop it, kerbs only lift it, and the pick-up
// scene's vehicles keep out of its way until the player drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/box_collider.hpp"
#include "engine/ground_steps.hpp"
#include "engine/input.hpp"
#include "engine/rigid_body.hpp"
#include "level/taxi_impacts.hpp"
#include "roads/city_colliders.hpp"
#include "roads/kerbs.hpp"
#include "roads/road_network.hpp"
#include "scenes/dormant_solids.hpp"
#include "scenes/gameplay_fixture.hpp"
#include "vehicle/driving_controls.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl {
namespace {

struct Obstacle {
    const char* what;
    Vec3 centre, size;  // across the taxi's way, up, along it
    bool step;          // a kerb the wheels feel, or a solid that sleeps until the taxi nears
    bool stops;
};

// Full throttle along +z on open ground towards the obstacle; how high a front wheel rose
// over its height before, where the taxi ended and how fast it went then.
struct Outcome {
    float lift = 0, end_z = 0, end_speed = 0;
    bool asleep_far = false;
};

Outcome drive_at(const Obstacle& o) {
    test::TestRuntime t;
    DrivingControls::select(ControlSchemeKind::SteeringWheel);
    CityColliders::build(*t, RoadNetwork(), nullptr, 300.0f);
    GameObject* thing = t->create(o.what);
    Collider* solid = nullptr;
    if (o.step) {
        thing->add<GroundSteps>()->add({o.centre, o.size, 0});
    } else {
        thing->local_position = o.centre;
        solid = thing->add<BoxCollider>();
        static_cast<BoxCollider*>(solid)->size = o.size;
    }
    GameObject* taxi = t->create("taxi");
    taxi->local_position = {0, 0.6f, 0};
    auto* car = VehicleController::make_taxi(*taxi);
    auto* sleep = t->create("Solids")->add<DormantSolids>();
    sleep->target = taxi;
    if (solid) sleep->add(solid);
    t.seconds(0.5, 0.02);
    Outcome r;
    r.asleep_far = !solid || !solid->in_world();
    auto wheel_y = [&] {
        Vec3 p;
        Quat q;
        return car->wheel_pose(0, p, q) ? p.y : 0.0f;
    };
    const float rest = wheel_y();
    t->input().set_key(Key::Up, true);
    for (int i = 0; i < 300; ++i) {
        t->frame(0.02);
        r.lift = std::max(r.lift, wheel_y() - rest);
    }
    r.end_z = taxi->position().z;
    r.end_speed = car->speed();
    return r;
}

TEST(SolidStreet, APoleOrABenchStopsTheTaxiAKerbOnlyLiftsIt) {
    const Obstacle cases[] = {
        {"pole", {0, 1.5f, 30}, {0.3f, 3.0f, 0.3f}, false, true},
        {"bench", {0, 0.5f, 30}, {2.0f, 0.15f, 0.6f}, false, true},  // a seat at knee height
        {"kerb",
         {0, Kerbs::kHeight * 0.5f, 30},
         {8.0f, Kerbs::kHeight, Kerbs::kWidth},
         true,
         false}};
    for (const Obstacle& o : cases) {
        const Outcome r = drive_at(o);
        EXPECT_TRUE(r.asleep_far) << o.what << ": out of the world while the taxi is far";
        if (o.stops) {
            EXPECT_LT(r.end_z, o.centre.z - 2.0f) << o.what << ": the nose stays in front";
            EXPECT_LT(std::fabs(r.end_speed), 3.0f) << o.what;
        } else {
            EXPECT_GT(r.lift, Kerbs::kHeight * 0.7f) << o.what << ": the wheel climbs it";
            EXPECT_GT(r.end_z, o.centre.z + 10.0f) << o.what << ": and drives on";
            EXPECT_GT(r.end_speed, 8.0f) << o.what;
        }
    }
}

using test::GameplayScene;

TEST_F(GameplayScene, PickUpVehiclesPassThroughUntilThePlayerDrives) {
    start(1);
    GameObject* taxi = lm().player;
    ASSERT_TRUE(until([&] { return since_start() >= 1.0; }));  // settled on its springs
    const Vec3 parked = taxi->position();
    auto* bus = gm().terminalbus->get<BoxCollider>();
    auto* road_bus = gm().ROADBUS->get<BoxCollider>();
    ASSERT_NE(bus, nullptr);
    ASSERT_NE(road_bus, nullptr);
    for (double at : {1.5, 2.5, 8.0, 20.0}) {
        ASSERT_TRUE(until([&] { return since_start() >= at; }));
        EXPECT_FALSE(bus->in_world()) << at;
        EXPECT_FALSE(road_bus->in_world()) << at;
        EXPECT_LT((taxi->position() - parked).length(), 0.05f) << at << ": nothing pushed it";
    }
    take_the_fare();
    t.frames(2);
    EXPECT_TRUE(bus->in_world()) << "solid once the player drives";
}

// Sent at a crash speed into the bus that waits in the bay, and into a tree's trunk on the
// pavement: the taxi stops short, the crash sounds and the camera shakes.
TEST_F(GameplayScene, TheTaxiCrashesIntoTheParkedBusAndATree) {
    start(1);
    take_the_fare();
    t.frames(5);
    GameObject* taxi = lm().player;
    auto* impacts = t->find("DrivingHud")->get<TaxiImpacts>();
    struct Target {
        const char* what;
        Vec3 at, way;  // the point to hit and the way in
    };
    const GameObject* bus = gm().terminalbus;
    const GameObject* trunk = t->find("Trunk");
    ASSERT_NE(trunk, nullptr);
    const Target targets[] = {{"bus", bus->position() - bus->forward() * 5.75f, bus->forward()},
                              {"tree", trunk->position(), Vec3{0, 0, 1}}};
    for (const Target& g : targets) {
        const int before = impacts->crashes();
        const Vec3 from = Vec3{g.at.x, 0.6f, g.at.z} - g.way * 10.0f;
        taxi->set_position(from);
        taxi->set_rotation(Quat::look_rotation(g.way));
        t.frames(1);
        taxi->get<RigidBody>()->set_velocity(g.way * 12.0f);
        t.seconds(1.5);
        const Vec3 flat = taxi->position() - Vec3{g.at.x, taxi->position().y, g.at.z};
        EXPECT_GT(impacts->crashes(), before) << g.what;
        EXPECT_LT(flat.dot(g.way), -1.5f) << g.what << ": stopped in front of it";
        EXPECT_LT(taxi->get<RigidBody>()->velocity().length(), 3.0f) << g.what;
    }
}

}  // namespace
}  // namespace fl
