/*
 * Scales the turn by frame time, so 12 degrees a second makes a full turn in 30 seconds.
 */
#include "scenes/turntable.hpp"

#include "engine/game_object.hpp"
#include "engine/runtime.hpp"

namespace fl {

void Turntable::update() {
    object().rotate({0, degrees_per_second * runtime().time().delta_time, 0});
}

}  // namespace fl
