#include "audio/audio_bridge.hpp"

#include <algorithm>
#include <cmath>

#include "audio/sound_synth.hpp"
#include "engine/audio_source.hpp"
#include "engine/runtime.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl::audio {

namespace {
AudioMixer::Clip share(std::vector<float> samples) {
    return std::make_shared<const std::vector<float>>(std::move(samples));
}
}  // namespace

AudioBridge::AudioBridge(AudioMixer& mixer) : mixer_(mixer) {
    SoundSynth synth(mixer.sample_rate());
    clips_["coin"] = share(synth.coin());
    clips_["door"] = share(synth.door());
    clips_["engine"] = share(synth.engine());
    clips_["click"] = share(synth.click());
    music_["music"] = share(synth.music());
    music_["terminal"] = share(synth.terminal());
}

void AudioBridge::update(Runtime& runtime, float dt) {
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
        Tracked& t = tracked_[src];
        t.seen = true;
        Vec3 pos = src->object().position();
        if (t.has_position && dt > 0) {
            float v = (pos - t.position).length() / dt;
            t.speed += (v - t.speed) * std::min(1.0f, dt * 4);
        }
        t.position = pos;
        t.has_position = true;
        float volume = src->mute ? 0.0f : src->volume;
        float pitch = src->clip == "engine" ? std::clamp(0.8f + t.speed * 0.05f, 0.8f, 2.6f) : 1.0f;
        if (src->is_playing()) {
            if (t.voice == 0 || t.plays != src->play_count()) {
                if (t.voice != 0 && t.loop) mixer_.stop(t.voice);
                t.voice = mixer_.play(clip->second, volume, pitch, src->loop);
                t.loop = src->loop;
                t.plays = src->play_count();
            } else {
                mixer_.set_volume(t.voice, volume);
                mixer_.set_pitch(t.voice, pitch);
            }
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
        mixer_.set_music(music_[track_]);
    }
    mixer_.set_music_volume(music != nullptr && !music->mute ? music->volume : 0.0f);
    music_on_ = music != nullptr && !music->mute;
    if (music == nullptr) track_.clear();

    // The player's taxi hums while it is driven.
    const VehicleController* taxi = nullptr;
    for (VehicleController* v : runtime.find_components<VehicleController>()) {
        if (v->enabled()) {
            taxi = v;
            break;
        }
    }
    if (taxi != nullptr && taxi_voice_ == 0) {
        taxi_voice_ = mixer_.play(clips_["engine"], 0.22f, 0.8f, true);
    } else if (taxi == nullptr && taxi_voice_ != 0) {
        mixer_.stop(taxi_voice_);
        taxi_voice_ = 0;
    }
    if (taxi != nullptr) {
        float speed = std::fabs(taxi->speed());
        mixer_.set_pitch(taxi_voice_, std::clamp(0.8f + speed * 0.06f, 0.8f, 2.6f));
        mixer_.set_volume(taxi_voice_, 0.18f + std::min(speed, 20.0f) * 0.006f);
    }
}

}  // namespace fl::audio
