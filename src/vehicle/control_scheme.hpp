#pragma once

#include "engine/math.hpp"
#include "engine/rect_transform.hpp"
#include "vehicle/control_input.hpp"

#include <string>
#include <vector>

namespace fl {

// The player's ways of driving; the numbers are the values stored under "MyControl".
enum class ControlSchemeKind { SteeringWheel = 0, TouchButtons = 1, Tilt = 2 };

// One on-screen control, for the renderer to draw and for tests to press.
struct ControlWidget {
    std::string name;  // "wheel", "left", "right", "brake", "accelerate", "handbrake"
    Rect rect;         // canvas units, origin bottom-left
    bool pressed = false;
    float value = 0.0f;  // the wheel's turn in degrees (clockwise positive)
};

// A touch in canvas units (1280x720 reference, origin bottom-left).
struct ControlTouch {
    int id = 0;
    Vec2 position;
};

// Maps what the player touches or tilts to a control input. Keys are handled on top of
// every scheme by DrivingControls.
class ControlScheme {
  public:
    virtual ~ControlScheme() = default;
    virtual ControlSchemeKind kind() const = 0;
    // `gravity`: accelerometer in g, screen axes (x right, y up, z out of the screen).
    virtual ControlInput update(const std::vector<ControlTouch>& touches, Vec3 gravity,
                                float dt) = 0;
    virtual std::vector<ControlWidget> layout() const = 0;
    // Forget held controls (the scheme was switched away from or the controls hidden).
    virtual void reset() = 0;

    void set_canvas_size(Vec2 size) { canvas_ = size; }
    Vec2 canvas_size() const { return canvas_; }

  protected:
    // Brake and accelerator pedals and a handbrake button at the bottom right (left in the
    // left-handed layout).
    Rect brake_rect() const { return place({canvas_.x - 330, 40, 130, 190}); }
    Rect accelerate_rect() const { return place({canvas_.x - 170, 40, 130, 230}); }
    Rect handbrake_rect() const { return place({canvas_.x - 330, 260, 130, 90}); }
    // A rect of the right-handed layout where the layout in effect puts it: mirrored across
    // the canvas for the left hand.
    Rect place(Rect r) const;
    void read_pedals(const std::vector<ControlTouch>& touches, ControlInput& out) const;
    void add_pedals(std::vector<ControlWidget>& out, const ControlInput& last) const;
    static bool any_in(const std::vector<ControlTouch>& touches, const Rect& r);

  private:
    Vec2 canvas_{1280, 720};
};

}  // namespace fl
