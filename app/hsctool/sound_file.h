// The sound file `hsctool render` writes, of the format its extension
// names (render_format.h), fed with the chip's samples as they are made.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "app/hsctool/render_format.h"

namespace hsctool {

class SoundFile {
public:
    virtual ~SoundFile() = default;
    // The next samples at the chip's rate (49716 Hz, mono).
    virtual void Append(std::span<const std::int16_t> samples) = 0;
    // A write failed: the reason comes from Close.
    virtual bool Failed() const = 0;
    // Completes the file; throws std::runtime_error (app_common::OutputError
    // for a write that failed).
    virtual void Close() = 0;
    // The same for a render cut short on standard output (which takes only
    // WAV): app_common::WavWriter::CloseCut.
    virtual void CloseCut() = 0;
};

// Opens `path` as a sound file of `format` (RenderKind::Wav or Encoded) at
// `rate` Hz; `chipSamples`, when known, is how many samples will come.
// Throws std::runtime_error.
std::unique_ptr<SoundFile> OpenSoundFile(const std::string& path, const RenderFormat& format, int rate,
                                         std::uint64_t chipSamples);

}  // namespace hsctool
