#include "vehicle/raycast_car.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "vehicle/car_rig.hpp"

namespace fl {
namespace {

using test::CarRig;

TEST(RaycastCar, AcceleratesToACityTopSpeedAndBrakesHard) {
    CarRig rig;
    rig.drive({}, 1.0f);  // settle on the springs
    EXPECT_EQ(rig.car->wheels_on_ground(), 4);
    rig.drive({0, 1, 0, false}, 5.0f);
    const float after5 = rig.car->forward_speed() * 3.6f;
    EXPECT_GT(after5, 40.0f);  // a brisk taxi, not a race car
    rig.drive({0, 1, 0, false}, 15.0f);
    const float top = rig.car->forward_speed() * 3.6f;
    EXPECT_GT(top, 60.0f);
    EXPECT_LT(top, 80.0f);
    EXPECT_NEAR(rig.position().x(), 0.0f, 0.5f);  // straight on +z
    EXPECT_GT(rig.position().z(), 100.0f);
    EXPECT_EQ(rig.car->wheels_on_ground(), 4);

    const float z0 = rig.position().z();
    float t = 0;
    while (rig.car->forward_speed() > 0.3f && t < 10) {
        rig.drive({0, 0, 1, false}, 0.02f);
        t += 0.02f;
    }
    EXPECT_LT(t, 3.5f);
    EXPECT_LT(rig.position().z() - z0, 30.0f);
    // Held on at a standstill, the brake pedal backs the taxi up, slowly.
    rig.drive({0, 0, 1, false}, 4.0f);
    EXPECT_LT(rig.car->forward_speed(), -3.0f);
    EXPECT_GT(rig.car->forward_speed(), -5.5f);
}

TEST(RaycastCar, SteerRightTurnsTowardsPlusXAndStaysUpright) {
    CarRig rig;
    rig.drive({}, 0.5f);
    rig.drive({1, 0.6f, 0, false}, 6.0f);  // full lock at moderate speed: a circle
    const btVector3 up = rig.body->getWorldTransform().getBasis().getColumn(1);
    EXPECT_GT(up.y(), 0.9f);
    rig.drive({}, 0.0f);
    CarRig straight;
    straight.drive({0.3f, 1, 0, false}, 2.0f);
    EXPECT_GT(straight.position().x(), 0.2f);
}

TEST(RaycastCar, KinematicChassisStopsAtOnceAndIgnoresBadInput) {
    CarRig rig;
    rig.drive({0, 1, 0, false}, 4.0f);
    ASSERT_GT(rig.car->forward_speed(), 5.0f);
    // What the engine's rigid body does when made kinematic.
    rig.body->setCollisionFlags(rig.body->getCollisionFlags() |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
    rig.body->setMassProps(0, btVector3(0, 0, 0));
    rig.body->setLinearVelocity(btVector3(0, 0, 0));
    rig.body->setAngularVelocity(btVector3(0, 0, 0));
    const btVector3 held = rig.position();
    rig.drive({0, 1, 0, false}, 2.0f);
    EXPECT_LT((rig.position() - held).length(), 1e-4f);
    EXPECT_TRUE(std::isfinite(rig.position().length()));

    CarRig bad;
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    bad.drive({0, 1, 0, false}, 1.0f);
    bad.drive({kNan, kNan, std::numeric_limits<float>::infinity(), false}, 1.0f);
    EXPECT_EQ(bad.car->control().throttle, 1.0f);  // kept the last good value
    EXPECT_TRUE(std::isfinite(bad.position().length()));
    EXPECT_GT(bad.car->forward_speed(), 5.0f);
}

}  // namespace
}  // namespace fl
