#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace fl::audio {

/// Mixes mono effect voices and one stereo music loop into interleaved stereo floats. The
/// game thread starts and steers voices; the audio thread calls mix().
class AudioMixer {
  public:
    using Clip = std::shared_ptr<const std::vector<float>>;
    /// Interleaved stereo in 16 bits: a song is tens of seconds, half the memory of floats
    /// and nothing an ear can tell apart.
    using Song = std::shared_ptr<const std::vector<std::int16_t>>;
    /// A song from interleaved stereo floats in [-1, 1] (clamped).
    static Song song(const std::vector<float>& stereo);

    explicit AudioMixer(int sample_rate = 44100) : rate_(sample_rate) {}

    /// Returns a voice id (never 0). `pan` -1 left .. 1 right.
    int play(Clip clip, float volume, float pitch = 1.0f, bool loop = false, float pan = 0.0f);
    void stop(int voice);
    bool playing(int voice) const;
    void set_volume(int voice, float volume);
    void set_pitch(int voice, float pitch);

    /// The looping song; null stops the music.
    void set_music(Song stereo);
    void set_music_volume(float volume);
    void set_master_volume(float volume);
    float music_volume() const;

    /// Adds nothing: overwrites `out` (frames * 2 floats).
    void mix(float* out, int frames);
    int active_voices() const;
    int sample_rate() const { return rate_; }

  private:
    struct Voice {
        int id;
        Clip clip;
        double position;
        float volume, pitch, pan;
        bool loop;
    };

    mutable std::mutex mutex_;
    int rate_;
    int next_id_ = 1;
    std::vector<Voice> voices_;
    Song music_;
    std::size_t music_pos_ = 0;
    float music_volume_ = 1.0f;
    float master_ = 1.0f;
    static constexpr float kCeiling = 0.95f;
    float limiter_gain_ = 1.0f;
};

}  // namespace fl::audio
