#include "app/intro/contact_sheet.h"

#include <algorithm>

#include "app/intro/png_writer.h"

namespace app {
namespace {

constexpr sim::Rgb kBackground{32, 32, 32};

std::vector<sim::Rgb> Shrink(const sim::Frame& frame) {
    constexpr int kArea = ContactSheet::kShrink * ContactSheet::kShrink;
    std::vector<sim::Rgb> tile(static_cast<std::size_t>(ContactSheet::kTileWidth) * ContactSheet::kTileHeight);
    for (int ty = 0; ty < ContactSheet::kTileHeight; ++ty) {
        for (int tx = 0; tx < ContactSheet::kTileWidth; ++tx) {
            int r = 0, g = 0, b = 0;
            for (int y = 0; y < ContactSheet::kShrink; ++y) {
                for (int x = 0; x < ContactSheet::kShrink; ++x) {
                    const auto p = frame.At(tx * ContactSheet::kShrink + x, ty * ContactSheet::kShrink + y);
                    r += p.r;
                    g += p.g;
                    b += p.b;
                }
            }
            tile[static_cast<std::size_t>(ty) * ContactSheet::kTileWidth + tx] = {
                static_cast<std::uint8_t>(r / kArea), static_cast<std::uint8_t>(g / kArea),
                static_cast<std::uint8_t>(b / kArea)};
        }
    }
    return tile;
}

}  // namespace

void ContactSheet::Offer(sim::Nanoseconds now, const sim::Frame& frame) {
    // Tile k shows the first frame completed at or after k intervals.
    if (now < static_cast<sim::Nanoseconds>(tiles_.size()) * interval_) return;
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
