#include "app/intro/contact_sheet.h"

#include <algorithm>
#include <array>

#include "app/intro/png_writer.h"

namespace app {
namespace {

constexpr sim::Rgb kBackground{32, 32, 32};

// Each tile pixel the mean of its 4 x 4 block: the block's four rows
// added byte by byte (a loop the compiler vectorises), then each run of
// four pixels of that sum.
std::vector<sim::Rgb> Shrink(const sim::Frame& frame) {
    constexpr int kShrink = ContactSheet::kShrink;
    constexpr int kArea = kShrink * kShrink;
    constexpr int kRowBytes = sim::Frame::kWidth * 3;
    static_assert(sizeof(sim::Rgb) == 3);
    std::vector<sim::Rgb> tile(static_cast<std::size_t>(ContactSheet::kTileWidth) * ContactSheet::kTileHeight);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.pixels.data());
    std::array<std::uint16_t, kRowBytes> column{};
    for (int ty = 0; ty < ContactSheet::kTileHeight; ++ty) {
        column.fill(0);
        for (int y = 0; y < kShrink; ++y) {
            const std::uint8_t* row = bytes + static_cast<std::size_t>(ty * kShrink + y) * kRowBytes;
            for (int i = 0; i < kRowBytes; ++i) column[static_cast<std::size_t>(i)] += row[i];
        }
        sim::Rgb* out = tile.data() + static_cast<std::size_t>(ty) * ContactSheet::kTileWidth;
        for (int tx = 0; tx < ContactSheet::kTileWidth; ++tx) {
            const std::uint16_t* block = column.data() + tx * kShrink * 3;
            int sum[3] = {0, 0, 0};
            for (int k = 0; k < kShrink; ++k) {
                sum[0] += block[3 * k];
                sum[1] += block[3 * k + 1];
                sum[2] += block[3 * k + 2];
            }
            out[tx] = {static_cast<std::uint8_t>(sum[0] / kArea), static_cast<std::uint8_t>(sum[1] / kArea),
                       static_cast<std::uint8_t>(sum[2] / kArea)};
        }
    }
    return tile;
}

}  // namespace

void ContactSheet::Offer(sim::Nanoseconds now, const sim::Frame& frame) {
    // Tile k shows the first frame completed at or after k intervals.
    if (!Due(now)) return;
    tiles_.push_back(Shrink(frame));
    if (tiles_.size() > kMaxTiles) {
        std::vector<std::vector<sim::Rgb>> kept;
        for (std::size_t i = 0; i < tiles_.size(); i += 2) kept.push_back(std::move(tiles_[i]));
        tiles_ = std::move(kept);
        interval_ *= 2;
    }
}

void ContactSheet::Write(const std::filesystem::path& path) const {
    const int count = std::max(Tiles(), 1);
    const int columns = std::min(count, kColumns);
    const int rows = (count + columns - 1) / columns;
    const int width = columns * kTileWidth + (columns + 1) * kGap;
    const int height = rows * kTileHeight + (rows + 1) * kGap;
    std::vector<sim::Rgb> sheet(static_cast<std::size_t>(width) * height, kBackground);
    for (int i = 0; i < Tiles(); ++i) {
        const int left = kGap + (i % columns) * (kTileWidth + kGap);
        const int top = kGap + (i / columns) * (kTileHeight + kGap);
        const auto& tile = tiles_[static_cast<std::size_t>(i)];
        for (int y = 0; y < kTileHeight; ++y) {
            std::copy_n(tile.begin() + static_cast<std::ptrdiff_t>(y) * kTileWidth, kTileWidth,
                        sheet.begin() + static_cast<std::ptrdiff_t>(top + y) * width + left);
        }
    }
    WritePng(path, {width, height, sheet});
}

}  // namespace app
