#pragma once
// What should be heard; the audio backend mixes every playing source.
#include <string>

#include "engine/behaviour.hpp"

namespace fl {

class AudioSource : public Behaviour {
  public:
    std::string clip;  // name of a sound the backend can make ("music", "coin", "door", ...)
    float volume = 1;
    bool loop = false;
    bool play_on_awake = false;
    bool mute = false;

    void play() {
        playing_ = true;
        ++play_count_;
    }
    void stop() { playing_ = false; }
    bool is_playing() const { return playing_ && is_active_and_enabled(); }
    // Increases with every play(), so a backend can restart one-shot sounds.
    unsigned play_count() const { return play_count_; }
    void finished() {
        if (!loop) playing_ = false;
    }

    void awake() override {
        if (play_on_awake) play();
    }

  private:
    bool playing_ = false;
    unsigned play_count_ = 0;
};

}  // namespace fl
