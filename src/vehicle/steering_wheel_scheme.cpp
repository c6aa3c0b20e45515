/*
 * Turns a finger circling the on-screen wheel into steering and leaves the remaining touches to
 * the pedals. The grabbing finger is followed by its id from one update to the next, so the turn
 * builds up from small changes of angle; with no finger on it, the wheel winds back to straight.
 */
#include "vehicle/steering_wheel_scheme.hpp"

#include <cmath>

namespace fl {

namespace {
float angle_of(Vec2 p, Vec2 centre) {
    return std::atan2(p.y - centre.y, p.x - centre.x) * kRad2Deg;
}
}  // namespace

ControlInput SteeringWheelScheme::update(const std::vector<ControlTouch>& touches, Vec3, float dt) {
    const Rect wheel = wheel_rect();
    const Vec2 centre = wheel.center();
    const ControlTouch* finger = nullptr;
    for (const auto& t : touches)
        if (grabbed_ && t.id == grab_id_) finger = &t;
    if (!finger) {
        grabbed_ = false;
        // A finger put down on the wheel grabs it (not one sliding in from a pedal).
        for (const auto& t : touches) {
            if (wheel.contains(t.position) && (t.position - centre).length() > 8.0f) {
                finger = &t;
                grabbed_ = true;
                grab_id_ = t.id;
                // Only changes from this angle count, so grabbing the rim anywhere does not jerk
                // the wheel.
                grab_angle_ = angle_of(t.position, centre);
                break;
            }
        }
    }
    if (finger) {
        if ((finger->position - centre).length() > 8.0f) {  // too near the hub to read
            const float a = angle_of(finger->position, centre);
            float delta = a - grab_angle_;
            // Angles jump at 180: moving from 179 to -179 reads as -358, which this corrects to 2
            // degrees.
            if (delta > 180.0f) delta -= 360.0f;
            if (delta < -180.0f) delta += 360.0f;
            turn_ = std::clamp(turn_ - delta, -kMaxTurn, kMaxTurn);  // clockwise is right
            grab_angle_ = a;
        }
    } else {
        const float step = kReturnRate * dt;
        turn_ = std::fabs(turn_) <= step ? 0.0f : turn_ - std::copysign(step, turn_);
    }
    ControlInput out;
    std::vector<ControlTouch> others;
    // The steering finger is left out so that it cannot press a pedal it slides over.
    for (const auto& t : touches)
        if (!finger || t.id != finger->id) others.push_back(t);
    read_pedals(others, out);
    out.steer = turn_ / kMaxTurn;
    last_ = out;
    return out;
}

std::vector<ControlWidget> SteeringWheelScheme::layout() const {
    std::vector<ControlWidget> out;
    out.push_back({"wheel", wheel_rect(), grabbed_, turn_});
    add_pedals(out, last_);
    return out;
}

void SteeringWheelScheme::reset() {
    grabbed_ = false;
    grab_id_ = -1;
    turn_ = 0.0f;
    last_ = {};
}

}  // namespace fl
