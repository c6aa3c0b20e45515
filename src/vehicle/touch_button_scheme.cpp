/*
 * Steers from two on-screen buttons by moving a stored value towards -1, 0 or 1 at a limited rate,
 * with pedals read from the same touches.
 */
#include "vehicle/touch_button_scheme.hpp"

#include <cmath>

#include "vehicle/driving_controls.hpp"

namespace fl {

// Defined here because driving_controls.hpp itself includes this scheme's header.
bool TouchButtonScheme::left_handed() {
    return DrivingControls::left_handed();
}

ControlInput TouchButtonScheme::update(const std::vector<ControlTouch>& touches, Vec3, float dt) {
    left_ = any_in(touches, left_rect());
    right_ = any_in(touches, right_rect());
    // Holding both buttons cancels out to 0.
    const float target = (right_ ? 1.0f : 0.0f) - (left_ ? 1.0f : 0.0f);
    // Pressing the opposite button uses the faster rate until the steering reaches the centre.
    const bool easing_back = target == 0.0f || target * steer_ < 0.0f;
    const float step = (easing_back ? kReturnRate : kSteerRate) * dt;
    steer_ += std::clamp(target - steer_, -step, step);
    ControlInput out;
    read_pedals(touches, out);
    out.steer = steer_;
    last_ = out;
    return out;
}

std::vector<ControlWidget> TouchButtonScheme::layout() const {
    std::vector<ControlWidget> out;
    out.push_back({"left", left_rect(), left_, 0});
    out.push_back({"right", right_rect(), right_, 0});
    add_pedals(out, last_);
    return out;
}

}  // namespace fl
