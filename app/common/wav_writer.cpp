/*
 * Streams samples into a WAV file behind a header that goes out first, carrying the length the
 * caller expects. Append counts what it writes, and closing compares that count with the declared
 * one, going back to offset 0 only when they differ. Close or CloseCut has to come last, since
 * only they commit the file.
 */
#include "app/common/wav_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace app_common {
namespace {

constexpr int kHeaderBytes = 44;
constexpr int kBytesPerSample = 2;
// A RIFF chunk size is 32 bits: a longer recording keeps its first 4 GiB.
constexpr std::uint64_t kMaxSamples = (0xFFFFFFFFu - (kHeaderBytes - 8)) / kBytesPerSample;

// Moves `out` past the bytes it stores, so that calls in a row lay out the header: 0x0102 in 2
// bytes gives 02 01. The caller sees to the room.
void PutLittle(std::uint8_t*& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) *out++ = static_cast<std::uint8_t>(value >> (8 * i) & 0xFF);
}

// The array size admits only four-letter tags; the terminating zero is not copied.
void PutTag(std::uint8_t*& out, const char (&tag)[5]) { out = std::copy_n(tag, 4, out); }

}  // namespace

WavWriter::WavWriter(const std::filesystem::path& path, int sampleRate, std::uint64_t expectedSamples,
                     Writing writing)
    : file_(path, writing), sampleRate_(sampleRate), declared_(std::min(expectedSamples, kMaxSamples)) {
    WriteHeader(declared_, false);
}

void WavWriter::WriteHeader(std::uint64_t samples, bool over) {
    // Fits 32 bits because the callers pass at most kMaxSamples: 2147483629 samples are 4294967258
    // bytes, and the 36 added below still do not wrap.
    const auto dataBytes = static_cast<std::uint32_t>(samples * kBytesPerSample);
    std::array<std::uint8_t, kHeaderBytes> header{};
    std::uint8_t* out = header.data();
    PutTag(out, "RIFF");
    PutLittle(out, dataBytes + kHeaderBytes - 8, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLittle(out, 16, 4);  // fmt chunk size
    PutLittle(out, 1, 2);   // PCM
    PutLittle(out, 1, 2);   // mono
    PutLittle(out, static_cast<std::uint32_t>(sampleRate_), 4);
    PutLittle(out, static_cast<std::uint32_t>(sampleRate_ * kBytesPerSample), 4);  // bytes per second
    PutLittle(out, kBytesPerSample, 2);  // block align
    PutLittle(out, 16, 2);               // bits per sample
    PutTag(out, "data");
    PutLittle(out, dataBytes, 4);
    if (over) file_.WriteAt(0, header);
    else file_.Write(header);
}

void WavWriter::Append(std::span<const std::int16_t> samples) {
    // samples_ never passes kMaxSamples, so the subtraction cannot wrap; once the limit is reached
    // the span is empty and further samples are dropped without an error.
    samples = samples.first(static_cast<std::size_t>(
        std::min<std::uint64_t>(samples.size(), kMaxSamples - samples_)));
    if constexpr (std::endian::native == std::endian::little) {
        // The samples' own bytes are the file's.
        file_.Write(std::span(reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size_bytes()));
    } else {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(samples.size() * kBytesPerSample);
        for (const auto s : samples) {
            const auto u = static_cast<std::uint16_t>(s);
            bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(u >> 8));
        }
        file_.Write(bytes);
    }
    samples_ += samples.size();
}

void WavWriter::Close() {
    // With nothing expected, declared_ is 0: after 1000 samples the header is written again with
    // 2000 data bytes.
    if (samples_ != declared_) WriteHeader(samples_, true);
    file_.Commit();
}

void WavWriter::CloseCut() {
    if (samples_ != declared_ && file_.CanSeek()) WriteHeader(samples_, true);
    file_.Commit();
}

}  // namespace app_common
