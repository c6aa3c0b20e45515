/*
 * Each switch-on restarts a countdown in game time, and the first update that reaches the delay
 * plays the sound once.
 */
#include "level/door_sound.hpp"

#include "engine/audio_source.hpp"
#include "engine/game_object.hpp"
#include "engine/runtime.hpp"

namespace fl {

void DoorSound::on_enable() {
    waited_ = 0.0f;
    due_ = true;
}

void DoorSound::update() {
    if (!due_) return;
    waited_ += runtime().time().delta_time;
    if (waited_ < delay) return;
    due_ = false;
    if (auto* s = object().get<AudioSource>()) s->play();
}

}  // namespace fl
