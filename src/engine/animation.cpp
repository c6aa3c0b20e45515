/*
 * Plays one named clip at a time: play() swaps the clip, resets the clock and poses the object at
 * once, and update() advances the clock and samples again.
 */
#include "engine/animation.hpp"

#include "engine/runtime.hpp"

namespace fl {

bool Animation::play(const std::string& name) {
    auto it = clips.find(name);
    if (it == clips.end()) {
        runtime().log().warning("The animation state " + name +
                                " could not be played because it "
                                "couldn't be found!");
        return false;
    }
    current_ = it->second;
    t_ = 0;
    current_->sample(object(), 0);
    return true;
}

const std::string& Animation::current_name() const {
    static const std::string none;
    return current_ ? current_->name : none;
}

void Animation::start() {
    if (play_automatically && !current_ && !default_clip.empty()) play(default_clip);
}

void Animation::update() {
    if (!current_) return;
    t_ += runtime().time().delta_time;
    current_->sample(object(), t_);
    // Checked after sampling, so the end pose is applied first: a clip of length 1 reaching 1.02
    // takes its last keys, then stops.
    if (!current_->loop && t_ >= current_->length) current_.reset();
}

}  // namespace fl
