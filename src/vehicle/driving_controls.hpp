#pragma once

#include "vehicle/control_scheme.hpp"
#include "vehicle/steering_wheel_scheme.hpp"
#include "vehicle/tilt_scheme.hpp"
#include "vehicle/touch_button_scheme.hpp"

#include <vector>

namespace fl {

class Input;

// The taxi's on-screen driving controls. The scheme is one choice for the whole game
// (the menu and the level both set it); every DrivingControls follows it from its next
// read, so a switch takes effect at once. Arrow keys / WASD (and Space for the
// handbrake) drive in every scheme.
class DrivingControls {
  public:
    static void select(ControlSchemeKind kind);
    static ControlSchemeKind selected();
    // The left-handed layout: every scheme's controls mirrored across the screen (wheel or
    // arrows on the right, pedals on the left). Game-wide like the scheme, and as immediate.
    static void set_left_handed(bool on);
    static bool left_handed();

    // Reads this frame's player input. `screen` is the window size in pixels; touches
    // (and the mouse while its left button is held) are mapped to canvas units.
    ControlInput read(const Input& input, Vec2 screen, float dt);
    // Same, from touches already in canvas units (tests, the bot).
    ControlInput read(const std::vector<ControlTouch>& touches, Vec3 gravity, float dt);

    // The controls of the scheme in effect, in canvas units, for drawing and routing.
    std::vector<ControlWidget> layout() const;
    ControlSchemeKind active() const { return scheme().kind(); }
    // Canvas size (in canvas units) for a screen of this many pixels, 1280x720 reference.
    static Vec2 canvas_size(Vec2 screen);
    // Lets go of everything held (for when the controls are hidden).
    void release();

  private:
    ControlScheme& scheme();
    const ControlScheme& scheme() const;
    void follow_selection();

    SteeringWheelScheme wheel_;
    TouchButtonScheme buttons_;
    TiltScheme tilt_;
    ControlSchemeKind current_ = ControlSchemeKind::SteeringWheel;
    bool current_left_ = false;
    float key_steer_ = 0.0f;
    float steer_ = 0.0f;  // the last read's steering, -1..1
};

}  // namespace fl
