// The files `hsctool render` writes, chosen by the output's extension:
// sound as WAV, FLAC, Ogg Vorbis, Opus or MP3, or the chip's register
// writes as VGM or DRO.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hsctool {

enum class RenderKind {
    Wav,      // app_common::WavWriter, resampled when the rate is not the chip's
    Encoded,  // through an FFmpeg encoder and muxer
    Vgm,      // register writes (vgm_file.h)
    Dro,      // register writes (dro_file.h)
};

struct RenderFormat {
    std::string_view extension;  // ".flac", lower case
    std::string_view name;       // "FLAC", for messages and the help
    RenderKind kind;
    int defaultRate;             // Hz; 0: a register log, --rate not taken
    std::span<const int> rates;  // the rates the format has; empty: any from kMinRate to kMaxRate
    // RenderKind::Encoded: the FFmpeg muxer and encoder; the bit rate, or
    // the quality of a variable rate on the encoder's scale (libvorbis
    // -q 0-10, which has a rate for every sampling rate); neither: lossless.
    std::string_view muxer;
    std::string_view encoder;
    long bitRate;
    int quality;
};

inline constexpr int kMinRate = 8000;
inline constexpr int kMaxRate = 192000;

// The format of the output `path` by its extension (any case). Without
// one of those, standard output ("-") and a target that exists and is no
// regular file or folder (a device, a FIFO) take WAV; anything else null.
const RenderFormat* RenderFormatOf(const std::string& path);

// Why `hsctool render` cannot write `path` at `rate` (a usage error), or
// nullopt.
std::optional<std::string> WhyNotRendered(const std::string& path, std::optional<int> rate);

// ".wav, .flac, ..." for the help and messages.
std::string RenderExtensions();

}  // namespace hsctool
