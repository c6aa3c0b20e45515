/*
 * Runs one named state's clip at a time; a clip past its end stays current and is still sampled,
 * so its last pose keeps being written.
 */
#include "engine/animator.hpp"

#include "engine/runtime.hpp"

namespace fl {

bool Animator::play(const std::string& state) {
    auto it = states.find(state);
    if (it == states.end()) {
        runtime().log().warning("Animator.Play: State could not be found: " + state);
        return false;
    }
    current_ = it->second;
    current_name_ = state;
    t_ = 0;
    // While inactive, just the state and clock are set.
    if (is_active_and_enabled()) current_->sample(object(), 0);
    return true;
}

void Animator::start() {
    if (!current_ && !entry_state.empty()) play(entry_state);
}

void Animator::update() {
    if (!current_) return;
    t_ += runtime().time().delta_time;
    current_->sample(object(), t_);
}

}  // namespace fl
