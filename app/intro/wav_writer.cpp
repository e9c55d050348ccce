/*
 * Streams mono 16-bit samples to disk behind a 44-byte header written twice: first for zero
 * samples, to hold its place, then over the same bytes once the count is known. All samples must
 * therefore be appended before Close. A write that fails in between leaves its error set in the
 * stream, where Close finds it.
 */
#include "app/intro/wav_writer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace app {
namespace {

constexpr int kHeaderBytes = 44;
constexpr int kBytesPerSample = 2;
// A RIFF chunk size is 32 bits: a longer recording keeps its first 4 GiB.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFu - (kHeaderBytes - 8);

// Low byte first on any host: 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00.
void PutLittle(std::ostream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i) & 0xFF));
}

}  // namespace

WavWriter::WavWriter(const std::filesystem::path& path, int sampleRate)
    : path_(path), out_(path, std::ios::binary | std::ios::trunc), sampleRate_(sampleRate) {
    if (!out_) throw std::runtime_error("cannot create " + path.string());
    WriteHeader();
}

WavWriter::~WavWriter() {
    if (closed_) return;
    try {
        Close();
    } catch (const std::exception&) {
        // Destruction during unwinding: the caller already reports the failure.
    }
}

void WavWriter::WriteHeader() {
    // The cap leaves room for the 36 header bytes that the RIFF size also counts, so that sum
    // cannot wrap; 3 samples give 6 and 42.
    const auto dataBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(samples_ * kBytesPerSample, kMaxDataBytes));
    out_.write("RIFF", 4);
    PutLittle(out_, dataBytes + kHeaderBytes - 8, 4);
    out_.write("WAVEfmt ", 8);
    PutLittle(out_, 16, 4);  // fmt chunk size
    PutLittle(out_, 1, 2);   // PCM
    PutLittle(out_, 1, 2);   // mono
    PutLittle(out_, static_cast<std::uint32_t>(sampleRate_), 4);
    PutLittle(out_, static_cast<std::uint32_t>(sampleRate_ * kBytesPerSample), 4);  // bytes per second
    PutLittle(out_, kBytesPerSample, 2);  // block align
    PutLittle(out_, 16, 2);               // bits per sample
    out_.write("data", 4);
    PutLittle(out_, dataBytes, 4);
}

void WavWriter::Append(std::span<const std::int16_t> samples) {
    std::string bytes;
    bytes.reserve(samples.size() * kBytesPerSample);
    for (const auto s : samples) {
        const auto u = static_cast<std::uint16_t>(s);
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    samples_ += samples.size();
}

void WavWriter::Close() {
    // Set before anything can throw, so the destructor does not try again after a failure.
    closed_ = true;
    out_.seekp(0);
    WriteHeader();
    // Flushes what is still buffered, so the check must follow it.
    out_.close();
    if (!out_) throw std::runtime_error("writing " + path_.string() + " failed");
}

}  // namespace app
