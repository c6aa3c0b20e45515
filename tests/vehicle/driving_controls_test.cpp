#include "vehicle/driving_controls.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/input.hpp"

namespace fl {
namespace {

struct DrivingControlsTest : ::testing::Test {
    DrivingControls controls;
    const Vec3 upright{0, -1, 0};
    void SetUp() override { DrivingControls::select(ControlSchemeKind::SteeringWheel); }
    void TearDown() override {
        DrivingControls::select(ControlSchemeKind::SteeringWheel);
        DrivingControls::set_left_handed(false);
    }

    Rect widget(const char* name) const {
        for (const auto& w : controls.layout())
            if (w.name == name) return w.rect;
        ADD_FAILURE() << "no widget " << name;
        return {};
    }
    ControlInput hold(const std::vector<ControlTouch>& touches, float seconds,
                      Vec3 g = {0, -1, 0}) {
        ControlInput last;
        for (int i = 0; i < int(seconds / 0.02f + 0.5f); ++i)
            last = controls.read(touches, g, 0.02f);
        return last;
    }
};

TEST_F(DrivingControlsTest, EverySchemeShowsItsControlsAndDrivesWithThePedals) {
    const struct {
        ControlSchemeKind kind;
        std::vector<std::string> widgets;
    } cases[] = {
        {ControlSchemeKind::SteeringWheel, {"wheel", "brake", "accelerate", "handbrake"}},
        {ControlSchemeKind::TouchButtons, {"left", "right", "brake", "accelerate", "handbrake"}},
        {ControlSchemeKind::Tilt, {"brake", "accelerate", "handbrake"}},
    };
    for (const auto& c : cases) {
        DrivingControls::select(c.kind);
        std::vector<std::string> names;
        for (const auto& w : controls.layout()) {
            names.push_back(w.name);
            // Inside the 1280 x 720 canvas.
            EXPECT_GE(w.rect.x, 0);
            EXPECT_GE(w.rect.y, 0);
            EXPECT_LE(w.rect.x + w.rect.w, 1280);
            EXPECT_LE(w.rect.y + w.rect.h, 720);
        }
        EXPECT_EQ(names, c.widgets);
        const ControlInput go = hold({{1, widget("accelerate").center()}}, 0.1f);
        EXPECT_EQ(go.throttle, 1.0f);
        EXPECT_EQ(go.brake, 0.0f);
        const ControlInput stop =
            hold({{1, widget("brake").center()}, {2, widget("handbrake").center()}}, 0.1f);
        EXPECT_EQ(stop.brake, 1.0f);
        EXPECT_TRUE(stop.handbrake);
        EXPECT_EQ(hold({}, 1.0f).steer, 0.0f);
    }
}

TEST_F(DrivingControlsTest, SwitchingSchemesTakesEffectAtOnce) {
    DrivingControls::select(ControlSchemeKind::TouchButtons);
    const Vec2 left = widget("left").center();
    EXPECT_LT(hold({{1, left}}, 0.5f).steer, -0.9f);
    // Same finger, now the wheel's scheme: the layout changes before any read, and the
    // first read already steers by the new rules (a still finger on the wheel: straight).
    DrivingControls::select(ControlSchemeKind::SteeringWheel);
    EXPECT_EQ(controls.layout().front().name, "wheel");
    EXPECT_EQ(controls.active(), ControlSchemeKind::SteeringWheel);
    EXPECT_EQ(controls.read({{1, left}}, upright, 0.02f).steer, 0.0f);
    // Tilt, rolled 20 degrees to the right: steers right on the first read after.
    DrivingControls::select(ControlSchemeKind::Tilt);
    const float roll = 20.0f * kDeg2Rad;
    const Vec3 rolled{std::sin(roll), -std::cos(roll), 0};
    EXPECT_GT(controls.read({}, rolled, 0.02f).steer, 0.1f);
    EXPECT_GT(hold({}, 0.5f, rolled).steer, 0.5f);
    EXPECT_LT(hold({}, 0.5f, Vec3{-rolled.x, rolled.y, 0}).steer, -0.5f);
    EXPECT_EQ(hold({}, 0.5f, Vec3{0.02f, -1, 0}).steer, 0.0f);  // within the dead zone
}

TEST_F(DrivingControlsTest, LeftHandedMirrorsEverySchemeAndDrivesFromTheMirroredPlaces) {
    for (auto kind : {ControlSchemeKind::SteeringWheel, ControlSchemeKind::TouchButtons,
                      ControlSchemeKind::Tilt}) {
        DrivingControls::select(kind);
        DrivingControls::set_left_handed(false);
        const std::vector<ControlWidget> right = controls.layout();
        DrivingControls::set_left_handed(true);  // no read between: the layout follows at once
        const std::vector<ControlWidget> left = controls.layout();
        ASSERT_EQ(left.size(), right.size());
        for (std::size_t i = 0; i < left.size(); ++i) {
            const Rect a = right[i].rect, b = left[i].rect;
            const bool arrow = left[i].name == "left" || left[i].name == "right";
            // The arrows move across as a pair; everything else is a mirror image.
            if (!arrow) {
                EXPECT_FLOAT_EQ(b.x, 1280 - a.x - a.w) << left[i].name;
            }
            EXPECT_EQ(b.y, a.y) << left[i].name;
        }
        EXPECT_LT(widget("accelerate").x, widget("brake").x);
        EXPECT_EQ(hold({{1, widget("accelerate").center()}}, 0.1f).throttle, 1.0f);
        EXPECT_EQ(hold({{1, widget("brake").center()}}, 0.1f).brake, 1.0f);
    }
    DrivingControls::select(ControlSchemeKind::TouchButtons);
    EXPECT_GT(widget("left").x, 640);
    EXPECT_LT(widget("left").x, widget("right").x);
    EXPECT_LT(hold({{1, widget("left").center()}}, 0.5f).steer, -0.9f);

    DrivingControls::select(ControlSchemeKind::SteeringWheel);
    const Rect wheel = widget("wheel");
    EXPECT_GT(wheel.x, 640);
    const Vec2 c = wheel.center();
    const float r = wheel.w * 0.4f;
    controls.read({{4, {c.x, c.y + r}}}, upright, 0.02f);
    const ControlInput turned = controls.read({{4, {c.x + r, c.y}}}, upright, 0.02f);
    EXPECT_GT(turned.steer, 0.4f) << "clockwise is still right";
    // Switching sides lets go of the wheel rather than carrying a turn across.
    DrivingControls::set_left_handed(false);
    EXPECT_EQ(controls.read({{4, {c.x + r, c.y}}}, upright, 0.02f).steer, 0.0f);
}

TEST_F(DrivingControlsTest, WheelTurnsWithTheFingerAndSpringsBack) {
    const Rect wheel = widget("wheel");
    const Vec2 c = wheel.center();
    const float r = wheel.w * 0.4f;
    controls.read({{4, {c.x, c.y + r}}}, upright, 0.02f);  // grab at the top
    // Drag a quarter turn clockwise, to the right-hand side.
    ControlInput in;
    for (int i = 1; i <= 10; ++i) {
        const float a = kPi / 2 - (kPi / 2) * float(i) / 10;
        in = controls.read({{4, {c.x + r * std::cos(a), c.y + r * std::sin(a)}}}, upright, 0.02f);
    }
    EXPECT_NEAR(in.steer, 90.0f / SteeringWheelScheme::kMaxTurn, 0.01f);
    EXPECT_TRUE(controls.layout().front().pressed);
    // Let go: back to straight within half a second.
    EXPECT_EQ(hold({}, 0.5f).steer, 0.0f);
    // A finger that lands on a pedal and slides onto the wheel does not grab it.
    controls.read({{5, widget("accelerate").center()}}, upright, 0.02f);
    EXPECT_EQ(hold({{5, {c.x + r, c.y}}}, 0.1f).steer, 0.0f);
}

TEST_F(DrivingControlsTest, KeysDriveInEverySchemeAndBadValuesAreIgnored) {
    Input input;
    input.set_key(Key::Up, true);
    input.set_key(Key::A, true);
    for (auto kind : {ControlSchemeKind::SteeringWheel, ControlSchemeKind::TouchButtons,
                      ControlSchemeKind::Tilt}) {
        DrivingControls::select(kind);
        ControlInput in;
        for (int i = 0; i < 25; ++i) in = controls.read(input, {1280, 720}, 0.02f);
        EXPECT_EQ(in.throttle, 1.0f);
        EXPECT_LT(in.steer, -0.9f);
        // The on-screen wheel turns with the keys (anticlockwise for left).
        for (const auto& w : controls.layout()) {
            if (w.name != "wheel") continue;
            EXPECT_NEAR(w.value, in.steer * SteeringWheelScheme::kMaxTurn, 0.01f);
        }
    }
    DrivingControls::select(ControlSchemeKind::SteeringWheel);
    Input none;
    for (int i = 0; i < 50; ++i) controls.read(none, {1280, 720}, 0.02f);
    EXPECT_EQ(controls.layout().front().value, 0.0f) << "and comes back when they are let go";
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    const ControlInput previous{0.5f, 1.0f, 0.0f, false};
    const ControlInput bad =
        ControlInput{kNan, 2.0f, -std::numeric_limits<float>::infinity(), true}.sanitized(previous);
    EXPECT_EQ(bad.steer, 0.5f);
    EXPECT_EQ(bad.throttle, 1.0f);  // clamped
    EXPECT_EQ(bad.brake, 0.0f);
    // The tilt scheme keeps its last reading through a broken sensor sample.
    DrivingControls::select(ControlSchemeKind::Tilt);
    const Vec3 rolled{0.5f, -0.85f, 0};
    const float before = hold({}, 0.5f, rolled).steer;
    EXPECT_EQ(controls.read({}, {kNan, kNan, kNan}, 0.02f).steer, before);
}

TEST_F(DrivingControlsTest, TouchesAreMappedFromScreenPixels) {
    // A 2560 x 1440 screen is the reference canvas at twice the size.
    Input input;
    const Rect acc = widget("accelerate");
    input.set_touches({Touch{7, acc.center() * 2.0f, {}, TouchPhase::Moved}});
    EXPECT_EQ(controls.read(input, {2560, 1440}, 0.02f).throttle, 1.0f);
    input.set_touches({Touch{7, acc.center() * 2.0f, {}, TouchPhase::Ended}});
    EXPECT_EQ(controls.read(input, {2560, 1440}, 0.02f).throttle, 0.0f);
    // A wider screen keeps the pedals at its right-hand edge.
    const Vec2 wide = DrivingControls::canvas_size({2400, 1080});
    EXPECT_NEAR(wide.y * 2400 / 1080, wide.x, 1.0f);
    controls.read(input, {2400, 1080}, 0.02f);
    EXPECT_NEAR(widget("accelerate").x + widget("accelerate").w + 40, wide.x, 1.0f);
}

}  // namespace
}  // namespace fl
