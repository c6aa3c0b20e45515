/*
 * Runs a table of control inputs and signed speeds through BrakeLights::braking, where the answer
 * depends on the direction of travel as well as on the pedals.
 */
#include "level/brake_lights.hpp"

#include <gtest/gtest.h>

namespace fl {
namespace {

TEST(BrakeLights, LightForWhateverSlowsTheCarNotForReversing) {
    struct Case {
        const char* what;
        ControlInput in;
        float speed;
        bool lit;
    };
    // Negative speed means reversing: the same brake input lights at 8 but not at 0 or -3.
    const Case cases[] = {
        {"brake going forwards", {0, 0, 1, false}, 8, true},
        {"brake at a standstill reverses", {0, 0, 1, false}, 0, false},
        {"brake while reversing drives on", {0, 0, 1, false}, -3, false},
        {"throttle while reversing slows", {0, 1, 0, false}, -3, true},
        {"throttle going forwards", {0, 1, 0, false}, 8, false},
        {"handbrake, even standing", {0, 0, 0, true}, 0, true},
        {"coasting", {0.5f, 0, 0, false}, 8, false},
    };
    for (const Case& c : cases) EXPECT_EQ(BrakeLights::braking(c.in, c.speed), c.lit) << c.what;
}

}  // namespace
}  // namespace fl
