// Everything a run writes while it goes: the sound as WAV, the contact sheet,
// every frame (on request) and the snapshots at given virtual times. Each
// file is whole or absent (app/common/output_file.h): a run that ends
// before Finish leaves no WAV.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/intro/contact_sheet.h"
#include "app/intro/options.h"
#include "app/intro/png_queue.h"
#include "app/common/wav_writer.h"
#include "sim/frame.h"

namespace app {

class Recorder {
public:
    // Creates the record directory and the WAV file; throws std::runtime_error
    // when it cannot.
    explicit Recorder(const Options& options);

    bool WantsFrames() const { return recording_ || !snapshots_.empty(); }
    // A frame handed over before virtual time `until` may be kept (a tile
    // of the contact sheet, a snapshot, every frame): frames need drawing
    // only then.
    bool WantsFrameBefore(sim::Nanoseconds until) const;
    bool WantsSamples() const { return wav_.has_value(); }

    // A frame completed at virtual time `now`. Every frame (--frames) is
    // encoded and written on worker threads; a failure among them is
    // thrown at a later frame or at FinishFrames.
    void Frame(sim::Nanoseconds now, const sim::Frame& frame);
    void Samples(std::span<const std::int16_t> samples);
    // Completes the pictures: waits for the frames' files, writes the
    // contact sheet, and removes the frames of an earlier, longer recording
    // into the directory (every file named as a frame that this run did not
    // write), saying so in the notes it returns. Throws std::runtime_error
    // when a file cannot be written or removed.
    std::vector<std::string> FinishFrames();
    // The snapshots whose time the run did not reach.
    std::vector<Snapshot> SnapshotsNotTaken() const;
    // Completes the WAV file; throws std::runtime_error when it cannot be
    // written.
    void FinishSound();

    // The files a recording into `dir` always writes (the frames besides).
    static std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir);
    // Whether `name` is the name of a frame file of a recording (frame_NNNNNN.png).
    static bool IsFrameName(std::string_view name);

private:
    struct PendingSnapshot {
        Snapshot snapshot;
        bool taken = false;
    };

    bool recording_ = false;
    bool everyFrame_ = false;
    std::filesystem::path dir_;
    std::optional<app_common::WavWriter> wav_;
    ContactSheet contact_;
    std::unique_ptr<PngQueue> frames_;  // with --frames
    std::uint64_t framesWritten_ = 0;   // handed to frames_: numbers 0 to this one less
    std::vector<PendingSnapshot> snapshots_;
};

}  // namespace app
