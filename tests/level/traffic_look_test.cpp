// The traffic's wheels, turned from how each car moved since the last frame.
#include "level/traffic_look.hpp"

#include <gtest/gtest.h>

#include "support/test_runtime.hpp"

namespace fl {
namespace {

struct TrafficLookTest : ::testing::Test {
    test::TestRuntime t;
    GameObject* town = nullptr;
    GameObject* car = nullptr;
    std::array<GameObject*, 4> wheels{};

    TrafficLookTest() {
        town = t->create("Traffic");
        auto* look = town->add<TrafficLook>();
        look->dress = [this](Runtime& rt, GameObject* c, std::size_t) {
            for (auto& w : wheels) w = rt.create("Wheel", c);
            return TrafficLook::Wheels{wheels, 0.5f, 2.5f};
        };
        car = t->create("TrafficCar", town);
        t.frames(1);
    }
    // The wheel's top, seen in the car's frame.
    Vec3 top_of(int i) const { return wheels[std::size_t(i)]->local_rotation * Vec3::up(); }
};

TEST_F(TrafficLookTest, WheelsRollWithTheDistanceAndTheFrontOnesSteerIntoTurns) {
    ASSERT_NE(wheels[0], nullptr) << "a new car is dressed";
    // A quarter of the wheel's round, straight ahead: the tops roll forwards.
    car->local_position = {0, 0, 2 * kPi * 0.5f / 4};
    t.frames(1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(top_of(i).z, 1, 1e-3f) << i;
        EXPECT_NEAR(top_of(i).y, 0, 1e-3f) << i;
    }
    // Backwards as far: upright again.
    car->local_position = {0, 0, 0};
    t.frames(1);
    EXPECT_NEAR(top_of(0).y, 1, 1e-3f);

    // Half a metre on while turning right: the front wheels point right, the rear ones ahead.
    car->local_rotation = Quat::euler(0, 5, 0);
    car->local_position = car->local_rotation * Vec3{0, 0, 0.5f};
    t.frames(1);
    const Vec3 front = wheels[1]->local_rotation * Vec3::forward();
    const Vec3 rear = wheels[3]->local_rotation * Vec3::forward();
    EXPECT_GT(front.x, 0.1f);
    EXPECT_NEAR(rear.x, 0, 1e-4f);
    // Standing still keeps the wheels as they were.
    const Quat before = wheels[1]->local_rotation;
    t.frames(1);
    EXPECT_EQ(wheels[1]->local_rotation, before);
}

TEST_F(TrafficLookTest, ACarThatGoesTakesItsWheelsOutOfTheWork) {
    t->destroy(car);
    t.frames(2);  // nothing left to turn, and nothing touched
    GameObject* next = t->create("TrafficCar", town);
    t.frames(1);
    EXPECT_EQ(wheels[0]->parent(), next);
}

}  // namespace
}  // namespace fl
