/*
 * Spreads a run's frames and samples over the outputs that the options ask for. Frame offers each
 * picture to the contact sheet, queues it as a numbered file and writes the snapshots that have
 * come due, while Samples feeds the WAV. WantsFrameBefore tells the caller ahead of time whether a
 * frame could be of use. At the end, FinishFrames completes the pictures and clears leftover frame
 * files, and FinishSound closes the WAV on its own.
 */
#include "app/intro/recorder.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "app/intro/png_writer.h"
#include "sim/opl2/opl2.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAudioFile = "audio.wav";
constexpr const char* kContactSheetFile = "contact.png";
constexpr std::string_view kFramePrefix = "frame_";
constexpr std::string_view kFrameSuffix = ".png";
constexpr std::size_t kFrameDigits = 6;  // at least: more past frame 999999

std::string FrameName(std::uint64_t number) {
    char name[32];
    // The star takes the minimum width from kFrameDigits: 42 gives frame_000042.png.
    std::snprintf(name, sizeof name, "frame_%0*llu.png", static_cast<int>(kFrameDigits),
                  static_cast<unsigned long long>(number));
    return name;
}

// What stands between the prefix and the suffix of a frame file's name.
std::string_view FrameDigits(std::string_view name) {
    // The name must already be known to have both the prefix and the suffix. They cannot overlap,
    // as the suffix has no underscore, so the subtraction never wraps.
    return name.substr(kFramePrefix.size(), name.size() - kFramePrefix.size() - kFrameSuffix.size());
}

// The number in a frame file's name.
std::optional<std::uint64_t> FrameNumber(std::string_view name) {
    if (!Recorder::IsFrameName(name)) return std::nullopt;
    const std::string_view digits = FrameDigits(name);
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // A number too large for 64 bits passes IsFrameName but fails here, so RemoveFramesFrom leaves
    // that file alone.
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return number;
}

// Removes the frame files in `dir` numbered `from` or later; a note on
// what was removed, or nothing when there were none.
std::optional<std::string> RemoveFramesFrom(const fs::path& dir, std::uint64_t from) {
    // Directory entries come in no set order, so the lowest and highest numbers are tracked
    // separately; first starts at the maximum so that any match replaces it.
    std::uint64_t count = 0, first = UINT64_MAX, last = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const auto number = FrameNumber(entry.path().filename().string());
        if (!number || *number < from || !entry.is_regular_file()) continue;
        std::error_code error;
        // remove returns false without an error when the file is already gone, which is not
        // treated as a failure.
        if (!fs::remove(entry.path(), error) && error) {
            throw std::runtime_error("--frames: cannot remove " + entry.path().string() +
                                     " of an earlier recording: " + error.message());
        }
        ++count;
        first = std::min(first, *number);
        last = std::max(last, *number);
    }
    if (count == 0) return std::nullopt;
    std::string note = "--frames: removed " + std::to_string(count) + (count == 1 ? " frame" : " frames") +
                       " of an earlier, longer recording from " + dir.string() + " (" + FrameName(first);
    if (count > 1) note += " to " + FrameName(last);
    return note + ")";
}

}  // namespace

std::vector<fs::path> Recorder::FilesIn(const fs::path& dir) { return {dir / kAudioFile, dir / kContactSheetFile}; }

bool Recorder::IsFrameName(std::string_view name) {
    if (!name.starts_with(kFramePrefix) || !name.ends_with(kFrameSuffix)) return false;
    const std::string_view digits = FrameDigits(name);
    // Gives each number a single valid name: frame_1000000.png is accepted, but frame_0000042.png
    // is not, because 42 is written with six digits.
    if (digits.size() < kFrameDigits || (digits.size() > kFrameDigits && digits[0] == '0')) return false;
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Recorder::Recorder(const Options& options)
    : recording_(!options.recordDir.empty()), everyFrame_(options.everyFrame), dir_(options.recordDir) {
    // Snapshots do not need a record directory, so they are gathered before the early return.
    for (const auto& snapshot : options.snapshots) snapshots_.push_back({snapshot});
    if (!recording_) return;
    std::error_code error;
    std::filesystem::create_directories(dir_, error);
    if (!std::filesystem::is_directory(dir_)) {
        throw std::runtime_error("--record: cannot create the directory " + dir_.string() +
                                 (error ? ": " + error.message() : ""));
    }
    // Written on a thread of its own: the run does not wait for the file system.
    wav_.emplace(dir_ / kAudioFile, sim::Opl2::kSampleRate, 0, app_common::Writing::OnThread);
    if (everyFrame_) frames_ = std::make_unique<PngQueue>();
}

void Recorder::Frame(sim::Nanoseconds now, const sim::Frame& frame) {
    if (recording_) {
        contact_.Offer(now, frame);
        if (frames_) {
            frames_->Add(dir_ / FrameName(frame.number), frame);
            // FinishFrames removes files from this number on, so frames must arrive in rising
            // order: after frame 99 it is 100.
            framesWritten_ = frame.number + 1;
        }
    }
    for (auto& pending : snapshots_) {
        if (pending.taken || now < pending.snapshot.at) continue;
        pending.taken = true;  // a failed write is reported as such, not as a run too short
        WritePng(pending.snapshot.file, frame);
    }
}

bool Recorder::WantsFrameBefore(sim::Nanoseconds until) const {
    if (everyFrame_) return true;
    // The limit itself is excluded, as in the snapshot test below: until - 1 is the last
    // nanosecond that counts.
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
    // Comes first, so that a failed frame throws before the contact sheet is written or any
    // earlier frame is removed.
    if (frames_) frames_->Finish();
    if (recording_) contact_.Write(dir_ / kContactSheetFile);
    std::vector<std::string> notes;
    // The frames are this run's only: those of an earlier run past its last go.
    if (frames_) {
        // If no frame was handed over, framesWritten_ is still 0 and all numbered frame files in
        // the directory go.
        if (auto removed = RemoveFramesFrom(dir_, framesWritten_)) notes.push_back(std::move(*removed));
    }
    return notes;
}

std::vector<Snapshot> Recorder::SnapshotsNotTaken() const {
    std::vector<Snapshot> late;
    for (const auto& pending : snapshots_) {
        if (!pending.taken) late.push_back(pending.snapshot);
    }
    return late;
}

void Recorder::FinishSound() {
    // Without a record directory there is no WAV, and this does nothing.
    if (wav_) wav_->Close();
}

}  // namespace app
