/*
 * Matches an output path against one constant table of formats and words the usage errors for a
 * path or rate that does not fit. The pointer a caller gets points into that table, so it stays
 * valid for the whole run and is not to be freed. The messages and the extension list are built
 * from the same rows, so a row added to the table shows up in them as well.
 */
#include "app/hsctool/render_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "app/common/output_file.h"
#include "sim/opl2/opl2.h"

namespace hsctool {
namespace {

// MPEG-1, 2 and 2.5 Layer III; Opus.
constexpr int kMp3Rates[] = {48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
constexpr int kOpusRates[] = {48000, 24000, 16000, 12000, 8000};
// The lossless formats keep the chip's own rate; the lossy ones take 48 kHz,
// which all three have.
constexpr int kLossyRate = 48000;

// WAV has to stay the first row, because RenderFormatOf falls back on the front of the table. The
// row order is also the order in which RenderExtensions lists the formats.
constexpr std::array kFormats = {
    RenderFormat{".wav", "WAV", RenderKind::Wav, sim::Opl2::kSampleRate, {}, {}, {}, 0, 0},
    RenderFormat{".flac", "FLAC", RenderKind::Encoded, sim::Opl2::kSampleRate, {}, "flac", "flac", 0, 0},
    RenderFormat{".ogg", "Ogg Vorbis", RenderKind::Encoded, kLossyRate, {}, "ogg", "libvorbis", 0, 6},
    RenderFormat{".opus", "Opus", RenderKind::Encoded, kLossyRate, kOpusRates, "opus", "libopus", 96000, 0},
    RenderFormat{".mp3", "MP3", RenderKind::Encoded, kLossyRate, kMp3Rates, "mp3", "libmp3lame", 128000, 0},
    RenderFormat{".vgm", "VGM", RenderKind::Vgm, 0, {}, {}, {}, 0, 0},
    RenderFormat{".dro", "DRO", RenderKind::Dro, 0, {}, {}, {}, 0, 0},
};

std::string Lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string RateList(std::span<const int> rates) {
    std::string text;
    for (const int r : rates) text += (text.empty() ? "" : ", ") + std::to_string(r);
    return text;
}

}  // namespace

const RenderFormat* RenderFormatOf(const std::string& path) {
    // The dot stays part of the extension, so "a/B.FLAC" is looked up as ".flac". A path without
    // an extension, such as "-", gives an empty text that matches no row.
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    const auto found = std::ranges::find(kFormats, extension, &RenderFormat::extension);
    if (found != kFormats.end()) return &*found;
    // With an error_code a path that cannot be examined does not throw; it just does not count as
    // a stream.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    const bool stream = !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
                        !std::filesystem::is_directory(status);
    // || binds tighter than ?:, so either condition alone selects WAV.
    return app_common::IsStandardOutput(path) || stream ? &kFormats.front() : nullptr;
}

std::optional<std::string> WhyNotRendered(const std::string& path, std::optional<int> rate) {
    const RenderFormat* format = RenderFormatOf(path);
    if (format == nullptr) {
        return path + ": not a format render writes (by the extension: " + RenderExtensions() + ")";
    }
    if (!rate) return std::nullopt;
    const std::string given = std::to_string(*rate);
    // Asked before the list of rates: a register log's list is empty too, and would let any rate
    // through below.
    if (format->defaultRate == 0) return "--rate: not taken by " + std::string(format->name) + " output";
    // For .opus and 44100 the message reads "--rate: Opus takes 48000, 24000, 16000, 12000, 8000
    // Hz, not 44100".
    if (!format->rates.empty() && std::ranges::find(format->rates, *rate) == format->rates.end()) {
        return "--rate: " + std::string(format->name) + " takes " + RateList(format->rates) + " Hz, not " + given;
    }
    return std::nullopt;
}

std::string RenderExtensions() {
    std::string text;
    for (const RenderFormat& f : kFormats) text += (text.empty() ? "" : ", ") + std::string(f.extension);
    return text;
}

}  // namespace hsctool
