#pragma once
#include <cstdint>

namespace fl {

// The clocks of one run. Game time follows the time scale; unscaled and real time do not.
// The frame loop feeds the real delta in, so a headless run can inject a fixed step.
struct GameTime {
    double time = 0;           // game time at the start of this frame
    double unscaled_time = 0;  // sum of unscaled deltas
    double fixed_time = 0;     // game time of the last physics step
    float delta_time = 0;      // this frame's game delta (physics delta inside a physics step)
    float unscaled_delta_time = 0;
    float smooth_delta_time = 0;
    float fixed_delta_time = 0.02f;
    float time_scale = 1;
    float maximum_delta_time = 1.0f / 3.0f;
    std::uint64_t frame_count = 0;
    bool in_fixed_step = false;

    // Tolerance for "has the clock reached t": sums of 1/60 s drift by far less.
    static constexpr double kEpsilon = 1e-4;
    bool reached(double t) const { return time + kEpsilon >= t; }
    bool reached_unscaled(double t) const { return unscaled_time + kEpsilon >= t; }
};

}  // namespace fl
