#include "vehicle/vehicle_controller.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

#include "engine/game_object.hpp"
#include "engine/physics_world.hpp"
#include "engine/rigid_body.hpp"
#include "roads/city_colliders.hpp"
#include "roads/road_network.hpp"
#include "roads/traffic.hpp"
#include "support/test_runtime.hpp"

namespace fl {
namespace {

struct TaxiScene : ::testing::Test {
    test::TestRuntime t;
    std::shared_ptr<const RoadNetwork> roads = std::make_shared<const RoadNetwork>(
        RoadNetwork::load(std::string(FARELINE_SOURCE_ASSETS) + "/test_city.json"));
    GameObject* taxi = nullptr;
    VehicleController* vc = nullptr;

    void SetUp() override {
        DrivingControls::select(ControlSchemeKind::SteeringWheel);
        CityColliders::build(*t, *roads, nullptr);
        taxi = t->create("taxi");
        taxi->local_position = {5, 0.6f, -1.75f};
        taxi->local_rotation = Quat::angle_axis(90, Vec3::up());  // facing +x along the road
        vc = VehicleController::make_taxi(*taxi);
    }
    void seconds(float s) { t.seconds(s, 0.02); }
};

// The body switched off alone, late in a physics step (after the taxi's own step): its Bullet
// body is freed before the simulation runs, so the wheels must not drive it; switched on
// again, the taxi drives on the new body.
TEST_F(TaxiScene, BodySwitchedOffAloneLeavesNoWheelsOnAFreedChassis) {
    struct Switch : Behaviour {
        RigidBody* body = nullptr;
        bool off = false;
        void fixed_update() override {
            if (off) body->set_enabled(false);
            off = false;
        }
    };
    auto* rb = taxi->get<RigidBody>();
    auto* sw = t->create("switch")->add<Switch>();
    sw->body = rb;
    t->input().set_key(Key::Up, true);
    seconds(1);
    ASSERT_NE(vc->car(), nullptr);
    sw->off = true;
    seconds(0.5f);
    EXPECT_EQ(rb->bullet(), nullptr);
    EXPECT_EQ(vc->car(), nullptr);
    rb->set_enabled(true);
    seconds(2);
    ASSERT_NE(vc->car(), nullptr);
    EXPECT_EQ(&vc->car()->chassis(), rb->bullet());
    EXPECT_GT(vc->speed(), 2.0f);
}

TEST_F(TaxiScene, PlayerDrivesAndKinematicStopsTheTaxiAtOnce) {
    t->input().set_key(Key::Up, true);
    seconds(4);
    EXPECT_GT(vc->speed(), 8.0f);
    EXPECT_GT(taxi->position().x, 20.0f);
    EXPECT_NEAR(taxi->position().z, -1.75f, 0.5f);
    // The drop-off: the mission makes the body kinematic and the taxi stands still,
    // with the accelerator still held.
    taxi->get<RigidBody>()->set_kinematic(true);
    const Vec3 held = taxi->position();
    seconds(2);
    EXPECT_EQ(taxi->position(), held);
    EXPECT_EQ(vc->speed(), 0.0f);
}

TEST_F(TaxiScene, HiddenControlsIgnoreTouchesAndASwitchActsOnTheNextStep) {
    GameObject* canvas = t->create("DRVCANVAS");
    vc->controls_root = canvas;
    DrivingControls::select(ControlSchemeKind::TouchButtons);
    const Rect pedal = vc->controls().layout()[3].rect;  // accelerate
    ASSERT_EQ(vc->controls().layout()[3].name, "accelerate");
    t->input().set_touches({Touch{1, pedal.center(), {}, TouchPhase::Stationary}});
    seconds(1);
    EXPECT_EQ(vc->last_input().throttle, 1.0f);
    canvas->set_active(false);
    seconds(0.1f);
    EXPECT_EQ(vc->last_input().throttle, 0.0f);
    canvas->set_active(true);
    // Switched to tilt while rolled right: the very next physics step steers.
    t->input().set_accelerometer({0.5f, -0.85f, 0});
    DrivingControls::select(ControlSchemeKind::Tilt);
    t->frame(0.02);
    EXPECT_GT(vc->last_input().steer, 0.0f);
    EXPECT_EQ(vc->last_input().throttle, 1.0f);  // the pedal sits in the same place
}

TEST_F(TaxiScene, AutopilotReachesTheTargetThroughTraffic) {
    auto* traffic = t->create("traffic")->add<Traffic>();
    traffic->roads = roads;
    traffic->max_cars = 20;
    traffic->seed = 5;
    vc->use_autopilot(roads);
    const Vec3 target{301.75f, 0, 290};
    t.frames(1, 0.02);
    ASSERT_TRUE(vc->drive_to(target));
    const Vec3 end = [&] {
        const auto p = vc->autopilot()->route().path().points().back();
        return Vec3{p.x(), p.y(), p.z()};
    }();
    float time = 0;
    while (time < 150 && vc->autopilot_status() == Autopilot::Status::Driving) {
        t->frame(0.02);
        time += 0.02f;
    }
    EXPECT_EQ(vc->autopilot_status(), Autopilot::Status::Arrived);
    const Vec3 at = taxi->position();
    EXPECT_LT(distance(Vec3{at.x, 0, at.z}, Vec3{end.x, 0, end.z}), 3.0f);
}

TEST_F(TaxiScene, UnreachableTargetStopsTheAutopilot) {
    auto island =
        std::make_shared<const RoadNetwork>(RoadNetwork::from_json(nlohmann::json::parse(R"({
        "junctions": [{"id": "a", "pos": [0, 0]}, {"id": "b", "pos": [100, 0]},
                      {"id": "c", "pos": [500, 0]}, {"id": "d", "pos": [600, 0]}],
        "roads": [{"id": "here", "from": "a", "to": "b"}, {"id": "there", "from": "c", "to": "d"}]
    })")));
    vc->use_autopilot(island);
    t->input().set_key(Key::Up, true);  // the player's keys do nothing while it drives
    EXPECT_FALSE(vc->drive_to({550, 0, 0}));
    EXPECT_EQ(vc->autopilot_status(), Autopilot::Status::Unreachable);
    seconds(2);
    EXPECT_LT(std::fabs(vc->speed()), 0.5f);
    EXPECT_TRUE(vc->last_input().handbrake);
    // Given back to the player, the keys drive again.
    vc->take_over();
    seconds(2);
    EXPECT_GT(vc->speed(), 3.0f);
}

}  // namespace
}  // namespace fl
