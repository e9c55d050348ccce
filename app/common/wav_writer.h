// A mono 16-bit PCM WAV file written as the samples come, through an
// OutputFile: whole or absent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "app/common/output_file.h"

namespace app_common {

class WavWriter {
public:
    // `expectedSamples`, when known, goes into the header at once, and the
    // header is written again at Close only if the count differs (so a
    // target that cannot seek, such as a pipe, takes a known length).
    // `writing` as OutputFile takes it. Throws OutputError.
    WavWriter(const std::filesystem::path& path, int sampleRate, std::uint64_t expectedSamples = 0,
              Writing writing = Writing::InCaller);

    void Append(std::span<const std::int16_t> samples);
    // Completes the header and commits the file; throws OutputError.
    void Close();
    // The same for a file cut short (an interrupted render): where the
    // target cannot seek (a pipe), what was written stands and the header
    // keeps the length it was given. Throws OutputError.
    void CloseCut();
    bool Failed() const { return file_.Failed(); }
    std::uint64_t Samples() const { return samples_; }

private:
    void WriteHeader(std::uint64_t samples, bool over);

    OutputFile file_;
    int sampleRate_;
    std::uint64_t declared_ = 0;
    std::uint64_t samples_ = 0;
};

}  // namespace app_common
