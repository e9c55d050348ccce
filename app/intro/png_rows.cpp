/*
 * Filters each RGB row against the one above it, feeds it to a single zlib stream and keeps the
 * compressed bytes in memory until the height is known. Add tries five filters, applies the one
 * with the smallest sum and passes the result to Deflate, which appends what zlib yields to idat_.
 * Finish ends that stream, then builds the signature and chunks around it. Rows go in from top to
 * bottom, and none may follow Finish.
 */
#include "app/intro/png_rows.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

namespace app {
namespace {

constexpr int kBytesPerPixel = 3;
constexpr std::size_t kIdatChunk = 8192;  // libpng's compression buffer

enum Filter : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// The filtered byte's weight in the heuristic: its distance from zero as a
// signed byte.
inline std::size_t Weight(std::uint8_t v) { return v < 128 ? v : 256u - v; }

// Compares the distances of a + b - c from a, b and c without forming that estimate; ties go to a,
// then b. For a = 10, b = 20, c = 12 the distances are 8, 2 and 6, so b is returned.
inline std::uint8_t PaethPredictor(int a, int b, int c) {
    const int p = b - c;
    const int q = a - c;
    const int pa = std::abs(p);
    const int pb = std::abs(q);
    const int pc = std::abs(p + q);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// A filter's predictor for byte i of `row`, with `up` the row above.
template <Filter kFilter>
inline int Predict(const std::uint8_t* row, const std::uint8_t* up, std::size_t i) {
    // The neighbour is the same channel one pixel back, not the byte before. The first pixel has
    // none, so its three bytes use 0.
    const int left = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
    if constexpr (kFilter == kSub) return left;
    if constexpr (kFilter == kUp) return up[i];
    if constexpr (kFilter == kAverage) return (left + up[i]) / 2;
    if constexpr (kFilter == kPaeth) return PaethPredictor(left, up[i], i >= kBytesPerPixel ? up[i - kBytesPerPixel] : 0);
    return 0;
}

// The heuristic's sum for a filter (one loop per filter, for the compiler).
template <Filter kFilter>
std::size_t Sum(const std::uint8_t* row, const std::uint8_t* up, std::size_t size) {
    std::size_t sum = 0;
    // The cast wraps the difference modulo 256: 5 - 10 becomes 251, which weighs 5.
    for (std::size_t i = 0; i < size; ++i) sum += Weight(static_cast<std::uint8_t>(row[i] - Predict<kFilter>(row, up, i)));
    return sum;
}

template <Filter kFilter>
void Apply(const std::uint8_t* row, const std::uint8_t* up, std::size_t size, std::uint8_t* out) {
    out[0] = kFilter;
    for (std::size_t i = 0; i < size; ++i) out[i + 1] = static_cast<std::uint8_t>(row[i] - Predict<kFilter>(row, up, i));
}

// Most significant byte first, as PNG requires: 800 goes out as 0, 0, 3, 32.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, std::span<const std::uint8_t> data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length, which is why start is taken
    // after the length is written.
    const auto crc = ::crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    Put32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

// filtered_ is sized from previous_, so previous_ must stay declared before it in the class.
PngRows::PngRows(int width)
    : width_(width),
      previous_(static_cast<std::size_t>(width) * kBytesPerPixel, 0),
      filtered_(previous_.size() + 1) {
    // libpng's settings for an image of this size: level 6, a 32 KiB window,
    // memory level 8, the filtered strategy (filters are in use).
    if (deflateInit2(&zstream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_FILTERED) != Z_OK) {
        throw std::runtime_error("cannot start a zlib stream");
    }
}

PngRows::~PngRows() { deflateEnd(&zstream_); }

void PngRows::Add(std::span<const std::uint8_t> row) {
    const std::size_t size = previous_.size();
    const std::uint8_t* in = row.data();
    const std::uint8_t* up = previous_.data();
    // The filter whose sum is smallest, the first of equal ones, in
    // libpng's order.
    const std::array<std::size_t, 5> sums = {Sum<kNone>(in, up, size), Sum<kSub>(in, up, size), Sum<kUp>(in, up, size),
                                             Sum<kAverage>(in, up, size), Sum<kPaeth>(in, up, size)};
    const auto best = static_cast<Filter>(std::min_element(sums.begin(), sums.end()) - sums.begin());
    switch (best) {
        case kNone: Apply<kNone>(in, up, size, filtered_.data()); break;
        case kSub: Apply<kSub>(in, up, size, filtered_.data()); break;
        case kUp: Apply<kUp>(in, up, size, filtered_.data()); break;
        case kAverage: Apply<kAverage>(in, up, size, filtered_.data()); break;
        case kPaeth: Apply<kPaeth>(in, up, size, filtered_.data()); break;
    }
    Deflate(filtered_.data(), filtered_.size(), Z_NO_FLUSH);
    // Keeps the unfiltered row, because the next row is predicted from original bytes. This must
    // come after the filtering, since up points into previous_.
    std::copy(row.begin(), row.end(), previous_.begin());
    ++rows_;
}

void PngRows::Deflate(const std::uint8_t* data, std::size_t size, int flush) {
    zstream_.next_in = const_cast<Bytef*>(data);
    zstream_.avail_in = static_cast<uInt>(size);
    std::array<std::uint8_t, 16384> out;
    int result = Z_OK;
    // A completely filled buffer may mean that zlib holds more output, so the loop runs again.
    // With Z_FINISH it goes on until zlib reports the end of the stream.
    do {
        zstream_.next_out = out.data();
        zstream_.avail_out = static_cast<uInt>(out.size());
        result = deflate(&zstream_, flush);
        if (result == Z_STREAM_ERROR) throw std::runtime_error("zlib failed");
        idat_.insert(idat_.end(), out.data(), out.data() + (out.size() - zstream_.avail_out));
    } while (zstream_.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
}

std::vector<std::uint8_t> PngRows::Finish() {
    Deflate(nullptr, 0, Z_FINISH);
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(width_));
    Put32(header, static_cast<std::uint32_t>(rows_));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filters, no interlace
    PutChunk(file, "IHDR", header);
    const std::uint8_t perceptual = 0;
    PutChunk(file, "sRGB", std::span(&perceptual, 1));
    // 20000 compressed bytes become chunks of 8192, 8192 and 3616.
    for (std::size_t at = 0; at < idat_.size(); at += kIdatChunk) {
        PutChunk(file, "IDAT", std::span(idat_).subspan(at, std::min(kIdatChunk, idat_.size() - at)));
    }
    PutChunk(file, "IEND", {});
    return file;
}

}  // namespace app
