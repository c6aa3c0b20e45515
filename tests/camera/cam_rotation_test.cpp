// The orbit maths driven one step at a time with the input given, as the engine would feed it.
#include <gtest/gtest.h>

#include "camera/cam_rotation.hpp"
#include "support/test_runtime.hpp"

namespace fl::test {
namespace {

using In = CamRotation::StepInput;

// Holds a camera object, a target and a bare CamRotation that the tests step by hand. The runtime
// supplies objects and does not drive the orbit.
class Orbit : public ::testing::Test {
  protected:
    Orbit() {
        cam = t->create("Cam");
        target = t->create("Target");
        r.targetObject = target;
        // Starts in following mode; otherwise the first steps would be a glide towards the orbit.
        r.Arrange = false;
    }
    // Rotation and distance are worked out before the position that is built from them. The result
    // is the case chosen in the last of the n steps.
    CamRotation::Case steps(int n, const In& in = {}) {
        CamRotation::Case c{};
        for (int i = 0; i < n; ++i) {
            c = r.rotation_step(*cam, in);
            r.distance_step(in);
            r.position_step(*cam, in.smooth_dt);
        }
        return c;
    }
    TestRuntime t;
    GameObject* cam = nullptr;
    GameObject* target = nullptr;
    CamRotation r;
};

TEST(CamRotationClamp, WrapsOnceThenClamps) {
    // One turn at most is added or taken off before the limits apply: -370 becomes -10 and is
    // raised to -3, while -720 becomes -360 and stays there because its limits are wide.
    const struct {
        float angle, min, max, out;
    } cases[] = {{-370, -3, 25, -3}, {370, -100, 100, 10},   {30, -3, 25, 25},
                 {-5, -3, 25, -3},   {400, -1000, 1000, 40}, {-720, -1000, 1000, -360},
                 {12, -3, 25, 12}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CamRotation::ClampAngle(c.angle, c.min, c.max), c.out)
            << c.angle << " in [" << c.min << ", " << c.max << "]";
}

TEST_F(Orbit, WithoutInputTheDistanceSettlesAtTheLowerBoundByATenthAStep) {
    // Each step covers a tenth of what is left to the desired 5: 0 + 0.5 = 0.5, then 0.5 + 0.45 =
    // 0.95.
    steps(1);
    EXPECT_FLOAT_EQ(r.currentDistance, 0.5f);
    EXPECT_FLOAT_EQ(r.desiredDistance, 5);
    steps(1);
    EXPECT_FLOAT_EQ(r.currentDistance, 0.95f);
    steps(300);
    EXPECT_NEAR(r.currentDistance, 5, 1e-4);
    // The camera sits on the orbit: behind its own forward, lifted by the offset.
    const Vec3 expect = target->position() - (r.rotation * Vec3::forward() * 5 + r.targetOffset);
    EXPECT_NEAR(distance(cam->position(), expect), 0, 1e-3);
}

TEST_F(Orbit, DragTurnsYawFreelyAndStopsPitchAtItsLimits) {
    r.drag = true;
    In up;
    up.mouse_y = -10;
    up.mouse_x = 1;
    // A negative mouse_y raises the pitch, which stops at 25. Yaw has no limit and is not wrapped
    // either: 100 steps of 4 degrees on top of the initial 15 give 415.
    EXPECT_EQ(steps(100, up), CamRotation::Case::Drag);
    EXPECT_FLOAT_EQ(r.RoationMinMax.y, 25);
    EXPECT_NEAR(r.RoationMinMax.x, 15 + 100 * 4.0f, 1e-2);
    In down;
    down.mouse_y = 10;
    steps(5, down);
    EXPECT_FLOAT_EQ(r.RoationMinMax.y, -3);
    // Dragging holds the idle timer and its ramp at zero, so the drift has to start over
    // afterwards.
    EXPECT_EQ(r.idleTimer, 0);
    EXPECT_EQ(r.idleSmooth, 0);
}

TEST_F(Orbit, ScrollShortensWithAPositiveValueInProportionAndStaysInBounds) {
    // Wide bounds keep the limits out of the first check, which is about the amount alone.
    r.DistanceMinMax = {1, 100};
    r.desiredDistance = 10;
    In in;
    in.scroll = 0.1f;
    steps(1, in);
    // The last factor is the current distance, so the same scroll moves a far camera more: 0.1 *
    // 0.02 * 40 * 10 = 0.8, leaving 9.2.
    EXPECT_FLOAT_EQ(r.desiredDistance, 10 - 0.1f * 0.02f * 40 * 10);
    r.DistanceMinMax = {5, 6};
    in.scroll = -5;
    steps(20, in);
    EXPECT_FLOAT_EQ(r.desiredDistance, 6);
    in.scroll = 5;
    steps(20, in);
    EXPECT_FLOAT_EQ(r.desiredDistance, 5);
    // With input off, a scroll that would have lengthened the distance towards 6 leaves it at 5.
    r.GetInput = false;
    in.scroll = -5;
    steps(5, in);
    EXPECT_FLOAT_EQ(r.desiredDistance, 5);
}

TEST_F(Orbit, IdleDriftStartsAboutFiftyStepsAfterTheLastDragAndRamps) {
    r.drag = true;
    // One dragged step clears the idle timer, so the counting below starts from a known point.
    steps(1);
    r.drag = false;
    const float yaw = r.RoationMinMax.x;
    // The case is already Idle while the yaw still stands, so the case alone does not mean that
    // the camera drifts.
    EXPECT_EQ(steps(49), CamRotation::Case::Idle);
    EXPECT_FLOAT_EQ(r.RoationMinMax.x, yaw);
    steps(3);
    EXPECT_GT(r.RoationMinMax.x, yaw);
    const float early = r.RoationMinMax.x - yaw;
    steps(1000);
    EXPECT_FLOAT_EQ(r.idleSmooth, 1);
    const float before = r.RoationMinMax.x;
    steps(1);
    // At full ramp the drift is 200 * 0.001 = 0.2 degrees a step, while the first few steps
    // together stay below 0.01.
    EXPECT_NEAR(r.RoationMinMax.x - before, 200 * 0.001f, 1e-4);
    EXPECT_LT(early, 0.01f);
    r.idleRotation = false;
    const float still = r.RoationMinMax.x;
    steps(10);
    EXPECT_FLOAT_EQ(r.RoationMinMax.x, still);
}

TEST_F(Orbit, AGlideIgnoresDragButZoomsAndEndsWithinTheTolerance) {
    // Placed well off the orbit, so the glide takes many steps.
    cam->set_position({30, 0, 0});
    r.Arrange = true;
    r.drag = true;
    r.DistanceMinMax = {1, 100};
    r.desiredDistance = 10;
    In in;
    in.mouse_x = 5;
    in.scroll = 0.1f;
    in.smooth_dt = 1.0f / 60;
    EXPECT_EQ(steps(1, in), CamRotation::Case::Glide);
    // The yaw is still the initial 15 although drag is on and the mouse moved; the scroll does get
    // through.
    EXPECT_FLOAT_EQ(r.RoationMinMax.x, 15);
    EXPECT_LT(r.desiredDistance, 10);
    EXPECT_EQ(r.idleTimer, 0);
    in = {};
    in.smooth_dt = 1.0f / 60;
    int n = 0;
    // The count caps the loop in case the glide never ends.
    while (r.Arrange && n < 1000) {
        steps(1, in);
        ++n;
    }
    EXPECT_FALSE(r.Arrange);
    EXPECT_GT(n, 10);
    const Vec3 p = cam->position();
    // Optimizer is the distance on the x axis within which the glide counts as finished.
    EXPECT_LT(std::abs(p.x - r.position.x), r.Optimizer);
    // Following now: the camera is on the orbit position each step.
    steps(1, in);
    EXPECT_EQ(cam->position(), r.position);
}

TEST_F(Orbit, FineZoomNeedsMiddleButtonAltAndControlAndLeavesTheRotation) {
    r.DistanceMinMax = {1, 100};
    r.desiredDistance = 10;
    cam->set_rotation(Quat::euler(10, 20, 0));
    const Quat q = cam->rotation();
    In in;
    // The three are needed together; dropping just Alt further down falls back to Idle.
    in.middle_button = in.left_alt = in.left_control = true;
    in.mouse_y = 1;
    EXPECT_EQ(r.rotation_step(*cam, in), CamRotation::Case::FineZoom);
    // 0.02 * 40 * 0.125 * 10 = 1, so the distance goes from 10 to 9. Only rotation_step is called,
    // so the zoom happens inside it.
    EXPECT_FLOAT_EQ(r.desiredDistance, 10 - 0.02f * 40 * 0.125f * 10);
    EXPECT_EQ(cam->rotation(), q);
    EXPECT_EQ(r.idleTimer, 0);
    in.left_alt = false;
    EXPECT_EQ(r.rotation_step(*cam, in), CamRotation::Case::Idle);
}

TEST_F(Orbit, DisabledItStandsStillAndGlidesBackWhenEnabled) {
    steps(50);
    const Vec3 p = cam->position();
    r.SetEnable(false);
    // Cleared by hand, so that finding it set again shows that Move did it while disabled.
    r.Arrange = false;
    r.targetObject->set_position({3, 0, 0});
    r.Move(*cam);
    // The target moved by 3, yet the camera did not follow.
    EXPECT_EQ(cam->position(), p);
    EXPECT_TRUE(r.Arrange);
    r.ToggleEnable();
    t.frames(5);  // a smoothed frame time to glide with
    r.Move(*cam);
    EXPECT_NE(cam->position(), p);
}

TEST_F(Orbit, StartTakesUnsignedAnglesFromThePlacement) {
    // Turning 30 degrees to either side reads as +30: the angle is a size without a direction.
    for (float yaw : {30.0f, -30.0f}) {
        CamRotation s;
        s.targetObject = target;
        cam->set_rotation(Quat::euler(0, yaw, 0));
        s.Start(*cam);
        EXPECT_NEAR(s.RoationMinMax.x, 30, 1e-3) << yaw;
        EXPECT_NEAR(s.RoationMinMax.y, 0, 1e-2) << yaw;
    }
    // No target and nothing tagged "Player": one is made in front of the camera.
    CamRotation s;
    cam->set_position({0, 0, 0});
    cam->set_rotation(Quat{});
    s.Start(*cam);
    ASSERT_NE(s.targetObject, nullptr);
    EXPECT_EQ(s.targetObject->name, "Cam Target");
    // With no rotation the camera looks along +z, so the new target lies 8 units ahead. The
    // fixture's "Target" exists too but is not picked, as it lacks the tag.
    EXPECT_NEAR(distance(s.targetObject->position(), {0, 0, 8}), 0, 1e-4);
}

}  // namespace
}  // namespace fl::test
