/*
 * Holds what the control schemes share: hit tests on the pedals, their widgets and the mirrored
 * left-handed layout. Reading and drawing use the same rects, so a pedal is pressed where it is
 * shown.
 */
#include "vehicle/control_scheme.hpp"

#include "vehicle/driving_controls.hpp"

namespace fl {

Rect ControlScheme::place(Rect r) const {
    // On a 1280-wide canvas the accelerator at x 1110, 130 wide, moves to 1280 - 1110 - 130 = 40.
    if (DrivingControls::left_handed()) r.x = canvas_.x - r.x - r.w;
    return r;
}

bool ControlScheme::any_in(const std::vector<ControlTouch>& touches, const Rect& r) {
    for (const auto& t : touches)
        if (r.contains(t.position)) return true;
    return false;
}

void ControlScheme::read_pedals(const std::vector<ControlTouch>& touches, ControlInput& out) const {
    out.throttle = any_in(touches, accelerate_rect()) ? 1.0f : 0.0f;
    out.brake = any_in(touches, brake_rect()) ? 1.0f : 0.0f;
    out.handbrake = any_in(touches, handbrake_rect());
}

void ControlScheme::add_pedals(std::vector<ControlWidget>& out, const ControlInput& last) const {
    out.push_back({"brake", brake_rect(), last.brake > 0, 0});
    out.push_back({"accelerate", accelerate_rect(), last.throttle > 0, 0});
    out.push_back({"handbrake", handbrake_rect(), last.handbrake, 0});
}

}  // namespace fl
