/*
 * Adds a turn of 5 about z on each update, unscaled by frame time.
 */
#include "level/rotate_ring.hpp"

#include "engine/game_object.hpp"

namespace fl {

void Rotate_Ring::update() {
    object().rotate({0, 0, 5});
}

}  // namespace fl
