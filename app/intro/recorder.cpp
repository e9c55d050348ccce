#include "app/intro/recorder.h"

#include <cstdio>
#include <stdexcept>

#include "app/intro/png_writer.h"
#include "sim/opl2/opl2.h"

namespace app {
namespace {

std::filesystem::path FramePath(const std::filesystem::path& dir, std::uint64_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(number));
    return dir / name;
}

}  // namespace

Recorder::Recorder(const Options& options)
    : recording_(!options.recordDir.empty()), everyFrame_(options.everyFrame), dir_(options.recordDir) {
    for (const auto& snapshot : options.snapshots) snapshots_.push_back({snapshot});
    if (!recording_) return;
    std::error_code error;
    std::filesystem::create_directories(dir_, error);
    if (!std::filesystem::is_directory(dir_)) {
        throw std::runtime_error("--record: cannot create the directory " + dir_.string() +
                                 (error ? ": " + error.message() : ""));
    }
    // Written on a thread of its own: the run does not wait for the file system.
    wav_.emplace(dir_ / "audio.wav", sim::Opl2::kSampleRate, 0, app_common::Writing::OnThread);
    if (everyFrame_) frames_ = std::make_unique<PngQueue>();
}

void Recorder::Frame(sim::Nanoseconds now, const sim::Frame& frame) {
    if (recording_) {
        contact_.Offer(now, frame);
        if (frames_) frames_->Add(FramePath(dir_, frame.number), frame);
    }
    for (auto& pending : snapshots_) {
        if (pending.taken || now < pending.snapshot.at) continue;
        pending.taken = true;  // a failed write is reported as such, not as a run too short
        WritePng(pending.snapshot.file, frame);
    }
}

bool Recorder::WantsFrameBefore(sim::Nanoseconds until) const {
    if (everyFrame_) return true;
    if (recording_ && contact_.Due(until - 1)) return true;
    for (const auto& pending : snapshots_) {
        if (!pending.taken && pending.snapshot.at < until) return true;
    }
    return false;
}

void Recorder::Samples(std::span<const std::int16_t> samples) {
    if (wav_) wav_->Append(samples);
}

std::vector<std::string> Recorder::FinishFrames() {
    if (frames_) frames_->Finish();
    if (recording_) contact_.Write(dir_ / "contact.png");
    std::vector<std::string> notes;
    for (const auto& pending : snapshots_) {
        if (pending.taken) continue;
        char at[32];
        std::snprintf(at, sizeof at, "%.3f", static_cast<double>(pending.snapshot.at) / sim::kSecond);
        notes.push_back("--snapshot: the run ended before second " + std::string(at) + "; " +
                        pending.snapshot.file + " not written");
    }
    return notes;
}

void Recorder::FinishSound() {
    if (wav_) wav_->Close();
}

}  // namespace app
