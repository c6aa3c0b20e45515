/*
 * Adds a turn of 10 about x on each update, unscaled by frame time.
 */
#include "level/rotate.hpp"

#include "engine/game_object.hpp"

namespace fl {

void rotate::update() {
    object().rotate({10, 0, 0});
}

}  // namespace fl
