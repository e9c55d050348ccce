#include "app/intro/contact_sheet.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <span>
#include <utility>

#include "app/common/output_file.h"
#include "app/common/worker.h"
#include "app/intro/png_rows.h"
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

// A row of up to six tiles, from the left.
struct ContactSheet::TileRow {
    int row = 0;
    std::vector<std::vector<sim::Rgb>> tiles;
};

namespace {

constexpr int kSheetWidth = ContactSheet::kColumns * ContactSheet::kTileWidth +
                            (ContactSheet::kColumns + 1) * ContactSheet::kGap;

// The lines of a tile row as a sheet of six columns shows them, one at a
// time into `line`: the gap above (the first row only), the tiles' lines,
// the gap below.
template <typename AddLine>
void LayOut(const std::vector<std::vector<sim::Rgb>>& tiles, bool first, std::vector<sim::Rgb>& line,
            AddLine add) {
    line.assign(kSheetWidth, kBackground);
    for (int y = 0; y < (first ? ContactSheet::kGap : 0); ++y) add(line);
    for (int y = 0; y < ContactSheet::kTileHeight; ++y) {
        for (std::size_t column = 0; column < tiles.size(); ++column) {
            const int left = ContactSheet::kGap + static_cast<int>(column) * (ContactSheet::kTileWidth + ContactSheet::kGap);
            std::copy_n(tiles[column].begin() + static_cast<std::ptrdiff_t>(y) * ContactSheet::kTileWidth,
                        ContactSheet::kTileWidth, line.begin() + left);
        }
        add(line);
    }
    line.assign(kSheetWidth, kBackground);
    for (int y = 0; y < ContactSheet::kGap; ++y) add(line);
}

}  // namespace

// Rows of tiles encoded on a thread of its own, in order.
class ContactSheet::RowEncoder {
public:
    RowEncoder() = default;
    // Unfinished: the rows not yet encoded are dropped, the one in work is cut short.
    ~RowEncoder() { cancelled_ = true; }
    void Add(TileRow row) { worker_.Add(std::move(row)); }
    // Waits for the rows given, adds `last` (if it has tiles), and makes the file.
    std::vector<std::uint8_t> Finish(const TileRow& last) {
        worker_.Finish();
        if (!last.tiles.empty()) Encode(last);
        return rows_.Finish();
    }

private:
    void Encode(const TileRow& row) {
        LayOut(row.tiles, row.row == 0, line_, [this](const std::vector<sim::Rgb>& line) {
            if (cancelled_) return;
            rows_.Add(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size() * sizeof(sim::Rgb)));
        });
    }

    PngRows rows_{kSheetWidth};
    std::vector<sim::Rgb> line_;
    std::atomic<bool> cancelled_ = false;
    // Every row of a sheet fits: the caller never waits.
    app_common::Worker<TileRow> worker_{{.name = "contact sheet", .maxHeld = kMaxTiles / kColumns},
                                        [this](TileRow& row) { Encode(row); }};
};

ContactSheet::ContactSheet() = default;
ContactSheet::~ContactSheet() = default;

void ContactSheet::Offer(sim::Nanoseconds now, const sim::Frame& frame) {
    // Tile k shows the first frame completed at or after k intervals.
    if (!Due(now)) return;
    // The encoder's thread starts with the first tile, while it has nothing
    // to do yet, rather than when the first row is full.
    if (!encoder_) encoder_ = std::make_unique<RowEncoder>();
    tiles_.push_back(Shrink(frame));
    if (tiles_.size() > kMaxTiles) {
        std::vector<std::vector<sim::Rgb>> kept;
        for (std::size_t i = 0; i < tiles_.size(); i += 2) kept.push_back(std::move(tiles_[i]));
        tiles_ = std::move(kept);
        interval_ *= 2;
        // Every tile has moved: the rows are encoded afresh.
        encoder_ = std::make_unique<RowEncoder>();
        encodedTileRows_ = 0;
    }
    Encode();
}

std::vector<sim::Rgb> ContactSheet::Layout(const std::vector<std::vector<sim::Rgb>>& tiles, int& width, int& height) {
    const int count = std::max(static_cast<int>(tiles.size()), 1);
    const int columns = std::min(count, kColumns);
    const int rows = (count + columns - 1) / columns;
    width = columns * kTileWidth + (columns + 1) * kGap;
    height = rows * kTileHeight + (rows + 1) * kGap;
    std::vector<sim::Rgb> sheet(static_cast<std::size_t>(width) * height, kBackground);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const int left = kGap + static_cast<int>(i) % columns * (kTileWidth + kGap);
        const int top = kGap + static_cast<int>(i) / columns * (kTileHeight + kGap);
        for (int y = 0; y < kTileHeight; ++y) {
            std::copy_n(tiles[i].begin() + static_cast<std::ptrdiff_t>(y) * kTileWidth, kTileWidth,
                        sheet.begin() + static_cast<std::ptrdiff_t>(top + y) * width + left);
        }
    }
    return sheet;
}

ContactSheet::TileRow ContactSheet::CopyTileRow(int row) const {
    TileRow copy{row, {}};
    for (int column = 0; column < kColumns; ++column) {
        const auto index = static_cast<std::size_t>(row * kColumns + column);
        if (index >= tiles_.size()) break;
        copy.tiles.push_back(tiles_[index]);
    }
    return copy;
}

void ContactSheet::Encode() {
    const int full = Tiles() / kColumns;
    for (; encodedTileRows_ < full; ++encodedTileRows_) encoder_->Add(CopyTileRow(encodedTileRows_));
}

void ContactSheet::Write(const std::filesystem::path& path) {
    if (Tiles() < kColumns) {
        // Fewer than six tiles: a sheet narrower than the rows encoded as they come.
        int width = 0, height = 0;
        const std::vector<sim::Rgb> sheet = Layout(tiles_, width, height);
        WritePng(path, {width, height, sheet});
        return;
    }
    TileRow last;
    if (Tiles() % kColumns != 0) last = CopyTileRow(encodedTileRows_);
    const std::vector<std::uint8_t> file = std::exchange(encoder_, nullptr)->Finish(last);
    app_common::WriteWholeFile(path, file);
}

}  // namespace app
