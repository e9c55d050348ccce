// A storyboard of a run: frames taken at regular virtual intervals, shrunk
// to a quarter and laid out in a grid. The interval starts at half a second
// and doubles (keeping every other tile) whenever the sheet would pass its
// tile limit, so any run length fits on one sheet.
//
// Each full row of tiles is encoded as PNG on a thread of its own as soon
// as it is complete (app/intro/png_rows.h), so that writing the sheet at
// the end of a run takes only its last row.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "sim/frame.h"
#include "sim/types.h"

namespace app {

class ContactSheet {
public:
    static constexpr int kShrink = 4;
    static constexpr int kTileWidth = sim::Frame::kWidth / kShrink;    // 180
    static constexpr int kTileHeight = sim::Frame::kHeight / kShrink;  // 100
    static constexpr int kColumns = 6;
    static constexpr int kMaxTiles = 48;
    static constexpr int kGap = 2;
    static constexpr sim::Nanoseconds kFirstInterval = sim::kSecond / 2;

    // A tile is due at virtual time `now`.
    bool Due(sim::Nanoseconds now) const { return now >= static_cast<sim::Nanoseconds>(tiles_.size()) * interval_; }
    ContactSheet();
    ~ContactSheet();
    ContactSheet(const ContactSheet&) = delete;
    ContactSheet& operator=(const ContactSheet&) = delete;

    // A frame completed at virtual time `now`; kept when a tile is due.
    void Offer(sim::Nanoseconds now, const sim::Frame& frame);
    // Throws std::runtime_error when the file cannot be written. Once only.
    void Write(const std::filesystem::path& path);

    int Tiles() const { return static_cast<int>(tiles_.size()); }
    sim::Nanoseconds Interval() const { return interval_; }

    // The sheet's pixels for `tiles` (its width and height follow from
    // their count), as Write lays them out.
    static std::vector<sim::Rgb> Layout(const std::vector<std::vector<sim::Rgb>>& tiles, int& width, int& height);

private:
    class RowEncoder;
    struct TileRow;

    // Tile row `row` of a sheet of six columns, its tiles copied (the
    // encoder lays out their lines; the run goes on meanwhile).
    TileRow CopyTileRow(int row) const;
    // Hands the encoder the tile rows that are full and not yet handed over.
    void Encode();

    std::vector<std::vector<sim::Rgb>> tiles_;
    sim::Nanoseconds interval_ = kFirstInterval;
    std::unique_ptr<RowEncoder> encoder_;
    int encodedTileRows_ = 0;  // full rows of six tiles handed to the encoder
};

}  // namespace app
