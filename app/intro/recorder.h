// Everything a run writes while it goes: the sound as WAV, the contact sheet,
// every frame (on request) and the snapshots at given virtual times. Each
// file is whole or absent (app/common/output_file.h): a run that ends
// before Finish leaves no WAV.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/intro/contact_sheet.h"
#include "app/intro/options.h"
#include "app/common/wav_writer.h"
#include "sim/frame.h"

namespace app {

class Recorder {
public:
    // Creates the record directory and the WAV file; throws std::runtime_error
    // when it cannot.
    explicit Recorder(const Options& options);

    bool WantsFrames() const { return recording_ || !snapshots_.empty(); }
    bool WantsSamples() const { return wav_.has_value(); }

    // A frame completed at virtual time `now`.
    void Frame(sim::Nanoseconds now, const sim::Frame& frame);
    void Samples(std::span<const std::int16_t> samples);
    // Completes the files. Returns a note for each snapshot the run ended
    // before. Throws std::runtime_error when a file cannot be written.
    std::vector<std::string> Finish();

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
    std::vector<PendingSnapshot> snapshots_;
};

}  // namespace app
