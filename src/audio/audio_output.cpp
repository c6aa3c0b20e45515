/*
 * Opens an SDL device whose callback pulls blocks from the mixer. The mixer is kept by pointer, so
 * it has to outlive the open device.
 */
#include "audio/audio_output.hpp"

#include <SDL2/SDL.h>

namespace fl::audio {

AudioOutput::~AudioOutput() {
    close();
}

bool AudioOutput::open(AudioMixer& mixer, std::string& why) {
    // Lets open be called again without leaking the earlier device or subsystem.
    close();
    mixer_ = &mixer;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = mixer.sample_rate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No format changes are allowed, so SDL converts if needed and the callback can count on
    // stereo floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        why = SDL_GetError();
        close();
        return false;
    }
    // SDL opens devices paused.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

// Each part is released only if held, so repeated calls and a half-finished open are fine.
void AudioOutput::close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

void AudioOutput::callback(void* self, std::uint8_t* stream, int bytes) {
    auto* out = static_cast<AudioOutput*>(self);
    // A stereo float frame takes 8 bytes, so 8192 bytes make 1024 frames.
    int frames = bytes / static_cast<int>(sizeof(float) * 2);
    out->mixer_->mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace fl::audio
