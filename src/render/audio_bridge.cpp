/*
 * Turns the state of the runtime's audio sources into mixer calls, once per update(). Each source
 * with a known effect clip has a Tracked entry that remembers its voice, play count and smoothed
 * speed between frames. Entries are marked unseen, marked again as their sources are met, and
 * swept at the end. Music bypasses this and is reduced to one volume.
 */
#include "render/audio_bridge.hpp"

#include <algorithm>

#include "engine/audio_source.hpp"
#include "engine/runtime.hpp"
#include "render/sound_synth.hpp"

namespace fl::render {

namespace {
// Moves the samples into shared read-only storage, so the clip handle can be copied without
// copying the sound.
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
    music_ = share(synth.music());
}

void AudioBridge::update(Runtime& runtime, float dt) {
    for (auto& [src, t] : tracked_) t.seen = false;
    bool music = false;
    float music_volume = 0;
    for (AudioSource* src : runtime.find_components<AudioSource>()) {
        if (src->clip == "music") {
            // The first music source that is playing and not muted sets the volume; later ones are
            // ignored.
            if (src->is_playing() && !src->mute && !music) {
                music = true;
                music_volume = src->volume;
            }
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
        // Speed needs an earlier position and a positive time step. The smoothing covers dt * 4 of
        // the gap to the new speed: 6.4% at 0.016 s, and all of it from 0.25 s up.
        if (t.has_position && dt > 0) {
            float v = (pos - t.position).length() / dt;
            t.speed += (v - t.speed) * std::min(1.0f, dt * 4);
        }
        t.position = pos;
        t.has_position = true;
        float volume = src->mute ? 0.0f : src->volume;
        // The engine's pitch starts at 0.8, is 1.3 at speed 10 and reaches its limit of 2.6 at
        // speed 36.
        float pitch = src->clip == "engine" ? std::clamp(0.8f + t.speed * 0.05f, 0.8f, 2.6f) : 1.0f;
        if (src->is_playing()) {
            if (t.voice == 0 || t.plays != src->play_count()) {
                // A changed play count means the source was started again. An old loop is stopped
                // first, as it would never end by itself; an old one-shot may overlap the new
                // voice.
                if (t.voice != 0 && t.loop) mixer_.stop(t.voice);
                t.voice = mixer_.play(clip->second, volume, pitch, src->loop);
                t.loop = src->loop;
                t.plays = src->play_count();
            } else {
                mixer_.set_volume(t.voice, volume);
                mixer_.set_pitch(t.voice, pitch);
            }
            // Only one-shots end by themselves, so the source is told here that its sound is over.
            if (!t.loop && !mixer_.playing(t.voice)) {
                src->finished();
                t.voice = 0;
            }
        } else if (t.voice != 0 && t.loop) {
            mixer_.stop(t.voice);
            t.voice = 0;
        } else {
            // A one-shot already sounding is left to finish. Taking over the count means that only
            // a later start gives a new voice.
            t.plays = src->play_count();
        }
    }
    // Sources gone since the last frame: stop their loops without touching them.
    for (auto it = tracked_.begin(); it != tracked_.end();) {
        // The key may point to a destroyed source, so only the entry is used. Sources whose clip
        // name has become music or unknown are swept here too.
        if (!it->second.seen) {
            if (it->second.voice != 0 && it->second.loop) mixer_.stop(it->second.voice);
            it = tracked_.erase(it);
        } else {
            ++it;
        }
    }
    // Silent music keeps its place, so it resumes where it was.
    mixer_.set_music(music_);
    mixer_.set_music_volume(music ? music_volume : 0.0f);
    music_on_ = music;
}

}  // namespace fl::render
