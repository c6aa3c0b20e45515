#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/math.hpp"
#include "render/audio_mixer.hpp"

namespace fl {
class Runtime;
class AudioSource;
}  // namespace fl

namespace fl::render {

/// Plays what the runtime's audio sources ask for: "music" on the music channel, the
/// synthesised effects ("coin", "door", "engine", "click") as voices. One-shot sounds run to
/// their end even when their object goes away (a collected coin still chimes); loops stop with
/// their source. The engine loop rises in pitch with the speed of its object.
class AudioBridge {
  public:
    explicit AudioBridge(AudioMixer& mixer);

    void update(Runtime& runtime, float dt);

    const std::set<std::string>& unknown_clips() const { return unknown_; }
    bool music_playing() const { return music_on_; }

  private:
    struct Tracked {
        int voice = 0;
        unsigned plays = 0;
        bool loop = false;
        bool seen = false;
        bool has_position = false;
        Vec3 position;
        float speed = 0;
    };

    AudioMixer& mixer_;
    std::map<std::string, AudioMixer::Clip> clips_;
    AudioMixer::Clip music_;
    std::unordered_map<const AudioSource*, Tracked> tracked_;
    std::set<std::string> unknown_;
    bool music_on_ = false;
};

}  // namespace fl::render
