#pragma once

#include <atomic>
#include <future>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "audio/audio_mixer.hpp"
#include "engine/math.hpp"

namespace fl {
class Runtime;
class AudioSource;
}  // namespace fl

namespace fl::audio {

/// Plays what the runtime's audio sources ask for: "music" and "terminal" on the music channel
/// (the later source in scene order wins when both play), the synthesised effects ("coin",
/// "door", "engine", "click") as voices. One-shot sounds run to their end even when their
/// object goes away (a collected coin still chimes); loops stop with their source. An engine
/// loop rises in pitch with the speed of its object; the player's taxi gets one of its own.
class AudioBridge {
  public:
    /// When the sounds are made: before the constructor returns, on a worker thread while the
    /// first frames draw (silent until they are ready), or never (a muted run).
    enum class Sounds { Now, InBackground, None };

    explicit AudioBridge(AudioMixer& mixer, Sounds sounds = Sounds::Now);
    ~AudioBridge();
    AudioBridge(const AudioBridge&) = delete;
    AudioBridge& operator=(const AudioBridge&) = delete;

    void update(Runtime& runtime, float dt);

    const std::set<std::string>& unknown_clips() const { return unknown_; }
    bool music_playing() const { return music_on_; }
    /// The music clip playing ("music", "terminal"), or empty.
    const std::string& music_track() const { return track_; }
    bool taxi_engine_running() const { return taxi_voice_ != 0; }
    /// Every sound is made and playable.
    bool sounds_ready() const { return ready_; }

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

    using Clips = std::map<std::string, AudioMixer::Clip>;
    using Songs = std::map<std::string, AudioMixer::Song>;
    struct Made {
        Clips clips;
        Songs music;
    };
    static Made make(int sample_rate, const std::atomic<bool>* cancel);
    void take_sounds(Made m);

    AudioMixer& mixer_;
    // Every known name is in these from the start; a clip is null until it is made.
    Clips clips_;
    Songs music_;
    bool ready_ = false;
    std::atomic<bool> cancel_{false};
    std::future<Made> pending_;
    int taxi_voice_ = 0;
    unsigned presses_seen_ = 0;
    std::unordered_map<const AudioSource*, Tracked> tracked_;
    std::set<std::string> unknown_;
    bool music_on_ = false;
    std::string track_;
};

}  // namespace fl::audio
