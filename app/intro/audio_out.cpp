#include "app/intro/audio_out.h"

#include <algorithm>
#include <vector>

#include "app/lazy/sdl_library.h"
#include "sim/opl2/opl2.h"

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
    if (const auto why = app_lazy::LoadSdl()) {
        loadError_ = "cannot load SDL: " + *why;
        return;
    }
    queue_.emplace(sim::Opl2::kSampleRate);
}

double AudioOut::QueuedSeconds() const {
    return static_cast<double>(queue_->Queued()) / sim::Opl2::kSampleRate;
}

void AudioOut::Fill(double seconds) {
    const auto count = static_cast<std::size_t>(seconds * sim::Opl2::kSampleRate);
    const std::vector<std::int16_t> silence(count, 0);
    if (count > 0) queue_->Queue(silence);
}

void AudioOut::Play(std::span<const std::int16_t> samples) {
    if (!Ok()) return;
    const auto now = std::chrono::steady_clock::now();
    if (!queue_->Started()) {
        // Start with the target in silence so that the first late frame does
        // not underrun (the silence starts the device).
        Fill(FillSteer::kTarget);
        lastPlay_ = now;
    }
    double queued = QueuedSeconds();
    if (queued > kMaxSeconds) {
        queue_->Clear();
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
    if (!samples.empty()) queue_->Queue(samples);
}

bool AudioOut::Short() const { return Ok() && queue_->Started() && QueuedSeconds() < kShortSeconds; }

void AudioOut::Hold(bool held) {
    if (!Ok() || !queue_->Started()) return;
    if (held) {
        queue_->Pause();
        return;
    }
    queue_->Resume();
    // The time held is no time the device played in.
    lastPlay_ = std::chrono::steady_clock::now();
    steer_.Reset();
}

void AudioOut::Stop() {
    if (!Ok()) return;
    queue_->Pause();
    queue_->Clear();
}

}  // namespace app
