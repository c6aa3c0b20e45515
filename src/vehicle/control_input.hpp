#pragma once

#include <algorithm>
#include <cmath>

namespace fl {

// What a driver asks of a vehicle in one physics step. The player's control schemes and
// the autopilot both produce it.
struct ControlInput {
    float steer = 0.0f;     // -1 full left .. +1 full right
    float throttle = 0.0f;  // 0 .. 1
    float brake = 0.0f;     // 0 .. 1; held at a standstill it reverses (not with the handbrake)
    bool handbrake = false;

    // Clamps into range; a non-finite value keeps the field of `previous`.
    ControlInput sanitized(const ControlInput& previous) const {
        auto pick = [](float v, float old, float lo, float hi) {
            return std::isfinite(v) ? std::clamp(v, lo, hi) : old;
        };
        return {pick(steer, previous.steer, -1.0f, 1.0f),
                pick(throttle, previous.throttle, 0.0f, 1.0f),
                pick(brake, previous.brake, 0.0f, 1.0f), handbrake};
    }
};

}  // namespace fl
