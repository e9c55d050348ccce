// A mono 16-bit PCM WAV file written as the samples come; the header's sizes
// are filled in at Close.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

namespace app {

class WavWriter {
public:
    // Throws std::runtime_error when the file cannot be created.
    WavWriter(const std::filesystem::path& path, int sampleRate);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void Append(std::span<const std::int16_t> samples);
    // Completes the header; throws std::runtime_error when writing failed.
    void Close();
    std::uint64_t Samples() const { return samples_; }

private:
    void WriteHeader();

    std::filesystem::path path_;
    std::ofstream out_;
    int sampleRate_;
    std::uint64_t samples_ = 0;
    bool closed_ = false;
};

}  // namespace app
