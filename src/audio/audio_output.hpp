#pragma once

#include <cstdint>
#include <string>

#include "audio/audio_mixer.hpp"

namespace fl::audio {

/// Plays an AudioMixer through SDL. Without an audio device the game simply stays silent.
class AudioOutput {
  public:
    AudioOutput() = default;
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    /// False (with the reason in `why`) when no device could be opened; not an error.
    bool open(AudioMixer& mixer, std::string& why);
    void close();

  private:
    static void callback(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t device_ = 0;
    bool subsystem_ = false;
    AudioMixer* mixer_ = nullptr;
};

}  // namespace fl::audio
