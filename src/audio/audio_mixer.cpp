/*
 * Keeps a list of effect voices and one looping song, and adds them into a stereo block each time
 * mix is called. The other methods only change that state, and one mutex guards it, held for a
 * whole block, so a change lands between blocks and a caller may wait for one to finish. Playback
 * positions and the limiter's gain carry over from block to block, which keeps the sound
 * continuous. A voice leaves the list through stop or, for a one-shot, when mix reaches its end.
 */
#include "audio/audio_mixer.hpp"

#include <algorithm>
#include <cmath>

namespace fl::audio {

// A null or empty clip gives 0, an id no voice holds, so steering or stopping it later does
// nothing. The pitch floor keeps each voice moving forward.
int AudioMixer::play(Clip clip, float volume, float pitch, bool loop, float pan) {
    if (!clip || clip->empty()) return 0;
    std::lock_guard lock(mutex_);
    int id = next_id_++;
    if (next_id_ <= 0) next_id_ = 1;
    voices_.push_back({id, std::move(clip), 0.0, volume, std::max(pitch, 0.01f),
                       std::clamp(pan, -1.0f, 1.0f), loop});
    return id;
}

void AudioMixer::stop(int voice) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

bool AudioMixer::playing(int voice) const {
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(),
                       [voice](const Voice& v) { return v.id == voice; });
}

void AudioMixer::set_volume(int voice, float volume) {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_) {
        if (v.id == voice) v.volume = volume;
    }
}

void AudioMixer::set_pitch(int voice, float pitch) {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_) {
        if (v.id == voice) v.pitch = std::max(pitch, 0.01f);
    }
}

AudioMixer::Song AudioMixer::song(const std::vector<float>& stereo) {
    std::vector<std::int16_t> out(stereo.size());
    // Clamping first keeps the scaled value within 16 bits: 1.5 becomes 32767 and -1.5 becomes
    // -32767.
    for (std::size_t i = 0; i < stereo.size(); ++i)
        out[i] =
            static_cast<std::int16_t>(std::lround(std::clamp(stereo[i], -1.0f, 1.0f) * 32767.0f));
    return std::make_shared<const std::vector<std::int16_t>>(std::move(out));
}

void AudioMixer::set_music(Song stereo) {
    std::lock_guard lock(mutex_);
    // Compares pointers, not samples. Without this early return, setting the same song every frame
    // would hold it at its first frame.
    if (stereo == music_) return;
    music_ = std::move(stereo);
    music_pos_ = 0;
}

void AudioMixer::set_music_volume(float volume) {
    std::lock_guard lock(mutex_);
    music_volume_ = std::clamp(volume, 0.0f, 1.0f);
}

float AudioMixer::music_volume() const {
    std::lock_guard lock(mutex_);
    return music_volume_;
}

void AudioMixer::set_master_volume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = std::clamp(volume, 0.0f, 1.0f);
}

int AudioMixer::active_voices() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(voices_.size());
}

void AudioMixer::mix(float* out, int frames) {
    std::lock_guard lock(mutex_);
    auto n = static_cast<std::size_t>(std::max(frames, 0));
    std::fill(out, out + n * 2, 0.0f);
    // A song needs one full stereo frame to be read; an empty one falls to the branch below, where
    // the divisor of at least 1 avoids a modulo by zero.
    if (music_ && music_->size() >= 2 && music_volume_ > 0.0f) {
        std::size_t len = music_->size() / 2;
        const float gain = music_volume_ / 32767.0f;
        for (std::size_t i = 0; i < n; ++i) {
            out[i * 2] += static_cast<float>((*music_)[music_pos_ * 2]) * gain;
            out[i * 2 + 1] += static_cast<float>((*music_)[music_pos_ * 2 + 1]) * gain;
            if (++music_pos_ >= len) music_pos_ = 0;
        }
    } else if (music_) {
        // Muted music keeps its place in time.
        music_pos_ = (music_pos_ + n) % std::max<std::size_t>(music_->size() / 2, 1);
    }
    for (auto& v : voices_) {
        const auto& s = *v.clip;
        double len = static_cast<double>(s.size());
        // Panning only turns down the far side: 0 leaves both at full volume, 0.5 gives left 0.5
        // and right 1.
        float left = v.volume * std::min(1.0f, 1.0f - v.pan);
        float right = v.volume * std::min(1.0f, 1.0f + v.pan);
        for (std::size_t i = 0; i < n; ++i) {
            if (v.position >= len) {
                if (!v.loop) break;
                // Keeps the overshoot so the loop stays in step: with 100 samples, 100.5 becomes
                // 0.5.
                v.position = std::fmod(v.position, len);
            }
            auto i0 = static_cast<std::size_t>(v.position);
            // Interpolation needs a next sample: at the end a loop takes its first, a one-shot
            // repeats its last. Position 2.25 blends three quarters of sample 2 with one quarter
            // of sample 3.
            std::size_t i1 = i0 + 1 < s.size() ? i0 + 1 : (v.loop ? 0 : i0);
            auto frac = static_cast<float>(v.position - static_cast<double>(i0));
            float sample = s[i0] + (s[i1] - s[i0]) * frac;
            out[i * 2] += sample * left;
            out[i * 2 + 1] += sample * right;
            v.position += v.pitch;
        }
    }
    // This removal is what makes playing() turn false. Loops are spared, as a block may end with
    // their position past the last sample.
    std::erase_if(voices_, [](const Voice& v) {
        return !v.loop && v.position >= static_cast<double>(v.clip->size());
    });
    // Many sounds at once would clip: a limiter turns the whole mix down at once when a peak
    // would pass the ceiling and lets it back up over a quarter second or so.
    const float release = 1.0f - std::exp(-1.0f / (0.25f * static_cast<float>(rate_)));
    for (std::size_t i = 0; i < n; ++i) {
        float& l = out[i * 2];
        float& r = out[i * 2 + 1];
        l *= master_;
        r *= master_;
        const float peak = std::max(std::fabs(l), std::fabs(r));
        // A peak of 1.9 sets the gain to 0.5, which lands on the ceiling of 0.95. Both channels
        // share one gain, so the stereo balance holds.
        if (peak * limiter_gain_ > kCeiling) {
            limiter_gain_ = kCeiling / peak;
        } else {
            limiter_gain_ += (1.0f - limiter_gain_) * release;
            // The gain has just risen a little, so the ceiling is checked again.
            if (peak * limiter_gain_ > kCeiling) limiter_gain_ = kCeiling / peak;
        }
        l = std::clamp(l * limiter_gain_, -1.0f, 1.0f);
        r = std::clamp(r * limiter_gain_, -1.0f, 1.0f);
    }
}

}  // namespace fl::audio
