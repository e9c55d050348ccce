#include "app/intro/audio_out.h"

#include <vector>

#include "sim/opl2.h"

namespace app {
namespace {

constexpr Uint32 BytesFor(int milliseconds) {
    return static_cast<Uint32>(sim::Opl2::kSampleRate / 1000 * milliseconds) * sizeof(std::int16_t);
}

}  // namespace

AudioOut::AudioOut() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    SDL_AudioSpec want{};
    want.freq = sim::Opl2::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = nullptr;  // fed with SDL_QueueAudio
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the device really runs at.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error_ = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

AudioOut::~AudioOut() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::Play(std::span<const std::int16_t> samples) {
    if (device_ == 0) return;
    if (!started_) {
        // Start with the latency in silence so that the first late frame does not underrun.
        const std::vector<std::uint8_t> silence(BytesFor(kTargetMilliseconds), 0);
        SDL_QueueAudio(device_, silence.data(), static_cast<Uint32>(silence.size()));
        SDL_PauseAudioDevice(device_, 0);
        started_ = true;
    }
    if (SDL_GetQueuedAudioSize(device_) > BytesFor(kMaxMilliseconds)) SDL_ClearQueuedAudio(device_);
    if (!samples.empty()) {
        SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes()));
    }
}

void AudioOut::Stop() {
    if (device_ == 0) return;
    SDL_PauseAudioDevice(device_, 1);
    SDL_ClearQueuedAudio(device_);
}

}  // namespace app
