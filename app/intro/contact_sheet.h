// A storyboard of a run: frames taken at regular virtual intervals, shrunk
// to a quarter and laid out in a grid. The interval starts at half a second
// and doubles (keeping every other tile) whenever the sheet would pass its
// tile limit, so any run length fits on one sheet.
#pragma once

#include <filesystem>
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
    // A frame completed at virtual time `now`; kept when a tile is due.
    void Offer(sim::Nanoseconds now, const sim::Frame& frame);
    // Throws std::runtime_error when the file cannot be written.
    void Write(const std::filesystem::path& path) const;

    int Tiles() const { return static_cast<int>(tiles_.size()); }
    sim::Nanoseconds Interval() const { return interval_; }

private:
    std::vector<std::vector<sim::Rgb>> tiles_;
    sim::Nanoseconds interval_ = kFirstInterval;
};

}  // namespace app
