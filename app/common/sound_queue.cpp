#include "app/common/sound_queue.h"

namespace app_common {

SoundQueue::SoundQueue(int sampleRate) {
    // Interrupts are the program's to handle, not turned into SDL's quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = nullptr;  // fed with SDL_QueueAudio
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error_ = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

SoundQueue::~SoundQueue() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundQueue::Queue(std::span<const std::int16_t> samples) {
    SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes()));
    if (!started_) SDL_PauseAudioDevice(device_, 0);
    started_ = true;
}

std::uint64_t SoundQueue::Queued() const {
    // The queue holds the samples as given; SDL converts them as the device takes them.
    return SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t);
}

void SoundQueue::Clear() { SDL_ClearQueuedAudio(device_); }

void SoundQueue::Pause() { SDL_PauseAudioDevice(device_, 1); }

void SoundQueue::Resume() { SDL_PauseAudioDevice(device_, 0); }

}  // namespace app_common
