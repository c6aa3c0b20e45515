/*
 * Turns the state of the scene's audio sources into calls on the mixer, once per update. The sound
 * tables are built by make, either directly or on a worker thread, and take_sounds swaps them in
 * on the thread that constructs or updates the bridge. From then on tracked_ ties each effect
 * source to its mixer voice, so an update can tell a new play from a running one. Music, button
 * ticks and the taxi's hum are handled after the sources, each with its own remembered state.
 */
#include "audio/audio_bridge.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "audio/sound_synth.hpp"
#include "engine/audio_source.hpp"
#include "engine/runtime.hpp"
#include "engine/ui_event_system.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl::audio {

namespace {
// Voices share these samples by pointer, so a playing sound keeps its data alive without copying
// it.
AudioMixer::Clip share(std::vector<float> samples) {
    return std::make_shared<const std::vector<float>>(std::move(samples));
}
}  // namespace

// Static and free of bridge members, so it can run on the worker while update reads the tables.
AudioBridge::Made AudioBridge::make(int sample_rate, const std::atomic<bool>* cancel) {
    SoundSynth synth(sample_rate, cancel);
    Made m;
    m.clips["coin"] = share(synth.coin());
    m.clips["door"] = share(synth.door());
    m.clips["engine"] = share(synth.engine());
    m.clips["click"] = share(synth.click());
    m.clips["horn"] = share(synth.horn());
    m.clips["screech"] = share(synth.screech());
    m.clips["crash"] = share(synth.crash());
    m.music["music"] = AudioMixer::song(synth.music());
    m.music["terminal"] = AudioMixer::song(synth.terminal());
    return m;
}

AudioBridge::AudioBridge(AudioMixer& mixer, Sounds sounds) : mixer_(mixer) {
    // These names have to match the keys make fills in: until take_sounds replaces both maps, a
    // name absent here would be recorded as unknown.
    for (const char* name : {"coin", "door", "engine", "click", "horn", "screech", "crash"})
        clips_[name] = nullptr;
    for (const char* name : {"music", "terminal"}) music_[name] = nullptr;
    switch (sounds) {
        case Sounds::Now:
            take_sounds(make(mixer.sample_rate(), nullptr));
            break;
        case Sounds::InBackground:
            // The songs take longer to make than everything else before the first frame.
            pending_ = std::async(std::launch::async, make, mixer.sample_rate(), &cancel_);
            break;
        case Sounds::None:
            break;
    }
}

// The worker reads cancel_ inside this object, so it must end before the members go. Setting the
// flag first lets a song give up at its next bar.
AudioBridge::~AudioBridge() {
    cancel_ = true;
    if (pending_.valid()) pending_.wait();
}

void AudioBridge::take_sounds(Made m) {
    clips_ = std::move(m.clips);
    music_ = std::move(m.music);
    ready_ = true;
}

void AudioBridge::update(Runtime& runtime, float dt) {
    // A zero wait only polls, so the frame is not held up; get() empties the future, so the result
    // is taken once.
    if (!ready_ && pending_.valid() &&
        pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        take_sounds(pending_.get());
    for (auto& [src, t] : tracked_) t.seen = false;
    const AudioSource* music = nullptr;
    for (AudioSource* src : runtime.find_components<AudioSource>()) {
        if (music_.count(src->clip) != 0) {
            if (src->is_playing()) music = src;
            continue;
        }
        auto clip = clips_.find(src->clip);
        if (clip == clips_.end()) {
            if (!src->clip.empty()) unknown_.insert(src->clip);
            continue;
        }
        if (!clip->second) continue;  // not made yet, or never in a muted run
        Tracked& t = tracked_[src];
        t.seen = true;
        Vec3 pos = src->object().position();
        // Speed is smoothed from the distance moved. At 10 units per second and a dt of 0.05, a
        // source starting from 0 reaches 2 after one step; from a dt of 0.25 the new value is
        // taken whole.
        if (t.has_position && dt > 0) {
            float v = (pos - t.position).length() / dt;
            t.speed += (v - t.speed) * std::min(1.0f, dt * 4);
        }
        t.position = pos;
        t.has_position = true;
        float volume = src->mute ? 0.0f : src->volume;
        float pitch = src->clip == "engine" ? std::clamp(0.8f + t.speed * 0.05f, 0.8f, 2.6f) : 1.0f;
        if (src->is_playing()) {
            // A changed play count means the source was started again. An old loop is stopped
            // first, while an old one-shot rings out under the new one.
            if (t.voice == 0 || t.plays != src->play_count()) {
                if (t.voice != 0 && t.loop) mixer_.stop(t.voice);
                t.voice = mixer_.play(clip->second, volume, pitch, src->loop);
                t.loop = src->loop;
                t.plays = src->play_count();
            } else {
                mixer_.set_volume(t.voice, volume);
                mixer_.set_pitch(t.voice, pitch);
            }
            // The mixer drops a one-shot at its end, which is how the source learns it has
            // finished.
            if (!t.loop && !mixer_.playing(t.voice)) {
                src->finished();
                t.voice = 0;
            }
        } else if (t.voice != 0 && t.loop) {
            mixer_.stop(t.voice);
            t.voice = 0;
        } else {
            t.plays = src->play_count();
        }
    }
    // Sources gone since the last frame: stop their loops without touching them.
    for (auto it = tracked_.begin(); it != tracked_.end();) {
        if (!it->second.seen) {
            if (it->second.voice != 0 && it->second.loop) mixer_.stop(it->second.voice);
            it = tracked_.erase(it);
        } else {
            ++it;
        }
    }
    // Muted music keeps its place, so it resumes where it was.
    if (music != nullptr) {
        track_ = music->clip;
        // Safe to repeat each frame, since the mixer ignores a song it already has; a song not
        // made yet is null here.
        mixer_.set_music(music_[track_]);
    }
    mixer_.set_music_volume(music != nullptr && !music->mute ? music->volume : 0.0f);
    music_on_ = music != nullptr && !music->mute;
    if (music == nullptr) track_.clear();

    // A tick for every button the player presses.
    const unsigned presses = runtime.ui().button_presses();
    // Several presses between two updates give one tick, and presses before the clip exists are
    // dropped.
    if (presses != presses_seen_ && clips_["click"]) mixer_.play(clips_["click"], 0.5f);
    presses_seen_ = presses;

    // The player's taxi hums while it is driven.
    const VehicleController* taxi = nullptr;
    for (VehicleController* v : runtime.find_components<VehicleController>()) {
        if (v->enabled()) {
            taxi = v;
            break;
        }
    }
    if (!clips_["engine"]) taxi = nullptr;
    // The hum starts and stops only on a change; it carries on if another enabled controller takes
    // over.
    if (taxi != nullptr && taxi_voice_ == 0) {
        taxi_voice_ = mixer_.play(clips_["engine"], 0.22f, 0.8f, true);
    } else if (taxi == nullptr && taxi_voice_ != 0) {
        mixer_.stop(taxi_voice_);
        taxi_voice_ = 0;
    }
    if (taxi != nullptr) {
        float speed = std::fabs(taxi->speed());
        // Reversing sounds like driving forward. Speed 10 gives pitch 1.4 and volume 0.24; volume
        // levels off at speed 20, pitch at 30.
        mixer_.set_pitch(taxi_voice_, std::clamp(0.8f + speed * 0.06f, 0.8f, 2.6f));
        mixer_.set_volume(taxi_voice_, 0.18f + std::min(speed, 20.0f) * 0.006f);
    }
}

}  // namespace fl::audio
