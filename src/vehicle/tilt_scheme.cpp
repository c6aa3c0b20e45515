/*
 * Turns the direction of gravity into smoothed steering and reads the pedals from the touches.
 */
#include "vehicle/tilt_scheme.hpp"

#include <cmath>

namespace fl {

ControlInput TiltScheme::update(const std::vector<ControlTouch>& touches, Vec3 g, float dt) {
    float target = 0.0f;
    const bool finite = std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.z);
    if (finite && std::hypot(g.x, g.y) > 0.2f) {  // flat on a table: nothing to read
        // Held upright, gravity along -y gives a roll of 0. A roll of 16.5 degrees gives (16.5 -
        // 3) / 27 = 0.5 of full lock.
        const float roll = std::atan2(g.x, -g.y) * kRad2Deg;
        const float mag =
            std::clamp((std::fabs(roll) - kDeadZone) / (kFullLock - kDeadZone), 0.0f, 1.0f);
        target = std::copysign(mag, roll);
    }
    // A non-finite reading keeps the last steering, while a device lying flat eases back to
    // straight.
    if (finite) {
        steer_ += (target - steer_) * std::clamp(dt / kSmoothing, 0.0f, 1.0f);
        if (std::fabs(target - steer_) < 0.01f) steer_ = target;  // settle, do not creep
    }
    ControlInput out;
    read_pedals(touches, out);
    out.steer = steer_;
    last_ = out;
    return out;
}

std::vector<ControlWidget> TiltScheme::layout() const {
    std::vector<ControlWidget> out;
    add_pedals(out, last_);
    return out;
}

}  // namespace fl
