#include "app/intro/audio_out.h"

#include <algorithm>
#include <vector>

#include "app/intro/sdl_library.h"
#include "sim/opl2.h"

namespace app {

double FillSteer::Update(double fillSeconds, double elapsedSeconds) {
    if (!averaged_) {
        averaged_ = true;
        fill_ = fillSeconds;
    } else {
        const double weight = std::min(1.0, elapsedSeconds / kSmoothing);
        fill_ += (fillSeconds - fill_) * weight;
    }
    const double error = (kTarget - fill_) / kTarget;  // 1 when empty, negative when above the target
    integral_ = std::clamp(integral_ + kIntegral * error * elapsedSeconds, -kMaxChange, kMaxChange);
    speed_ = 1 + std::clamp(kProportional * error + integral_, -kMaxChange, kMaxChange);
    return speed_;
}

AudioOut::AudioOut() {
    if (const auto why = LoadSdl()) {
        error_ = "cannot load SDL: " + *why;
        return;
    }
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

double AudioOut::QueuedSeconds() const {
    // The queue holds the samples as given (49716 Hz mono S16); SDL converts
    // them as the device takes them.
    const Uint32 bytes = SDL_GetQueuedAudioSize(device_);
    return static_cast<double>(bytes / sizeof(std::int16_t)) / sim::Opl2::kSampleRate;
}

void AudioOut::Fill(double seconds) {
    const auto count = static_cast<std::size_t>(seconds * sim::Opl2::kSampleRate);
    const std::vector<std::int16_t> silence(count, 0);
    if (count > 0) SDL_QueueAudio(device_, silence.data(), static_cast<Uint32>(count * sizeof(std::int16_t)));
}

void AudioOut::Play(std::span<const std::int16_t> samples) {
    if (device_ == 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (!started_) {
        // Start with the target in silence so that the first late frame does not underrun.
        Fill(FillSteer::kTarget);
        SDL_PauseAudioDevice(device_, 0);
        started_ = true;
        lastPlay_ = now;
    }
    double queued = QueuedSeconds();
    if (queued > kMaxSeconds) {
        SDL_ClearQueuedAudio(device_);
        Fill(FillSteer::kTarget);
        queued = FillSteer::kTarget;
        steer_.Reset();
    } else if (queued < kMinSeconds) {
        Fill(FillSteer::kTarget - queued);
        queued = FillSteer::kTarget;
        steer_.Reset();
    }
    // Measured before the frame's samples go in, as they come a frame at a time.
    const std::chrono::duration<double> elapsed = now - lastPlay_;
    lastPlay_ = now;
    steer_.Update(queued, elapsed.count());
    if (!samples.empty()) {
        SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes()));
    }
}

bool AudioOut::Short() const { return device_ != 0 && started_ && QueuedSeconds() < kShortSeconds; }

void AudioOut::Stop() {
    if (device_ == 0) return;
    SDL_PauseAudioDevice(device_, 1);
    SDL_ClearQueuedAudio(device_);
}

}  // namespace app
