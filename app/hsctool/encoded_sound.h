// Sound encoded through FFmpeg's libraries into a file of one audio stream:
// FLAC, Ogg Vorbis, Opus or MP3 (render_format.h), mono, resampled from
// the chip's rate when the format's rate differs. Whole or absent, like
// every output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "app/hsctool/render_format.h"

namespace hsctool {

class EncodedSound {
public:
    // Opens the encoder and the file; throws std::runtime_error
    // (app_common::OutputError when the file cannot be made).
    EncodedSound(const std::filesystem::path& path, const RenderFormat& format, int rate);
    ~EncodedSound();
    EncodedSound(const EncodedSound&) = delete;
    EncodedSound& operator=(const EncodedSound&) = delete;

    // The next samples at the chip's rate. Throws std::runtime_error.
    void Append(std::span<const std::int16_t> samples);
    bool Failed() const;
    // The last frames, the file completed. Throws std::runtime_error.
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hsctool
