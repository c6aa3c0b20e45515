/*
 * Waits until its own start, then activates each non-null target.
 */
#include "scenes/activate_on_start.hpp"

#include "engine/game_object.hpp"

namespace fl {

void ActivateOnStart::start() {
    for (GameObject* o : targets)
        if (o) o->set_active(true);
}

}  // namespace fl
