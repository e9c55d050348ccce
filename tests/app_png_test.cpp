// Frames to PNG: the fast encoding and the queue of worker threads that
// writes every frame of a recording.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/intro/contact_sheet.h"
#include "app/intro/png_queue.h"
#include "app/intro/png_rows.h"
#include "app/intro/png_writer.h"
#include "app_process.h"
#include "tests/frame_png.h"
#include "sim/frame.h"

namespace {

namespace fs = std::filesystem;


// Noise, runs and gradients: what filters and run lengths make differ.
sim::Frame Pattern(int seed) {
    // The same seed gives the same frame, so a test can build the expected pixels again instead of
    // keeping them.
    sim::Frame frame;
    std::uint32_t state = 2654435761u * static_cast<std::uint32_t>(seed + 1);
    for (int y = 0; y < sim::Frame::kHeight; ++y) {
        for (int x = 0; x < sim::Frame::kWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            auto& p = frame.At(x, y);
            if (y < 100) {
                p = {static_cast<std::uint8_t>(state >> 24), static_cast<std::uint8_t>(state >> 16),
                     static_cast<std::uint8_t>(state >> 8)};
            } else if (y < 250) {
                // The sum may pass 255 and wraps in the cast: x = 719 with seed 99 gives 79 * 3 +
                // 99 = 336, stored as 80.
                p = {static_cast<std::uint8_t>(x / 9 * 3 + seed), 0, static_cast<std::uint8_t>(y)};
            } else {
                // Cells of 9 by 16 pixels, grey along every third diagonal. This repeats every
                // third seed, so only the bands above tell seed 0 from seed 3.
                p = (x / 9 + y / 16 + seed) % 3 == 0 ? sim::Rgb{170, 170, 170} : sim::Rgb{};
            }
        }
    }
    return frame;
}

// Builds each picture in memory, gives it to PngRows a row at a time and compares the result with
// what EncodePng makes of the whole picture. Equal bytes need the same filters and compression,
// which comparing decoded pixels would not show.
TEST(PngRows, WritesWhatLibpngWritesByDefaultByteForByte) {
    // Pictures of more than 16 KiB (libpng narrows the window of smaller
    // ones): noise, gradients, the contact sheet's tiles and gaps.
    struct Case {
        int width, height, kind;
    };
    // 1094 is six tiles of 180 and seven gaps of 2. The smallest case, 97 x 211, still holds 97 *
    // 211 * 3 = 61401 bytes; a new case has to stay above 16 KiB too.
    for (const Case c : {Case{1094, 614, 0}, Case{1094, 104, 2}, Case{1094, 818, 2}, Case{640, 480, 1},
                         Case{300, 300, 3}, Case{97, 211, 0}, Case{1200, 33, 1}}) {
        std::vector<sim::Rgb> pixels(static_cast<std::size_t>(c.width) * c.height);
        std::uint32_t state = 12345;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                state = state * 1664525u + 1013904223u;
                auto& p = pixels[static_cast<std::size_t>(y) * c.width + x];
                switch (c.kind) {
                    case 0: p = {static_cast<std::uint8_t>(state >> 24), static_cast<std::uint8_t>(state >> 16),
                                 static_cast<std::uint8_t>(state >> 8)}; break;
                    case 1: p = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x ^ y)}; break;
                    // Each tile follows a gap of 2: x = 364 is 2 * 182 and begins the third gap, x
                    // = 366 begins the third tile, with red 2 * 40 = 80.
                    case 2: p = (x % 182 < 2 || y % 102 < 2) ? sim::Rgb{32, 32, 32}
                                                              : sim::Rgb{static_cast<std::uint8_t>(x / 182 * 40), 0, 170}; break;
                    default: p = state % 40 == 0 ? sim::Rgb{255, 255, 85} : sim::Rgb{static_cast<std::uint8_t>(y), 0, 0};
                }
            }
        }
        // Only the width is given here; the height follows from how many rows are added before
        // Finish.
        app::PngRows rows(c.width);
        for (int y = 0; y < c.height; ++y) {
            // Reading the row as plain bytes holds only while sim::Rgb is three bytes without
            // padding.
            rows.Add(std::span(reinterpret_cast<const std::uint8_t*>(pixels.data() + static_cast<std::size_t>(y) * c.width),
                               static_cast<std::size_t>(c.width) * 3));
        }
        EXPECT_TRUE(rows.Finish() == app::EncodePng({c.width, c.height, pixels}, app::PngSpeed::Small, "picture"))
            << c.width << " x " << c.height << ", kind " << c.kind;
    }
}

// Solid frames, so that each tile is the frame's colour.
sim::Frame Solid(int i) {
    // Values outside 0 to 255 wrap in the casts: i = 60 gives red 300 - 256 = 44. As 5 is odd, red
    // alone differs between any two i below 256, so a misplaced tile shows.
    sim::Frame frame;
    const sim::Rgb colour{static_cast<std::uint8_t>(i * 5), static_cast<std::uint8_t>(255 - i * 3),
                          static_cast<std::uint8_t>(i * 7 % 256)};
    for (auto& p : frame.pixels) p = colour;
    return frame;
}

// Gives each test an empty directory named after the process, so that test processes running side
// by side do not share files.
class PngFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("intro_png_test_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(PngFiles, TheContactSheetIsTheFileOfItsLayoutWhetherEncodedAsItComesOrAtTheEnd) {
    // Fewer tiles than a row (written whole at the end), full and partial
    // rows (encoded as they come), and past the tile limit (every other
    // tile kept, the rows encoded afresh).
    for (const int frames : {1, 5, 6, 13, 48, 49, 61, 150}) {
        app::ContactSheet sheet;
        std::vector<std::vector<sim::Rgb>> tiles;
        sim::Nanoseconds interval = app::ContactSheet::kFirstInterval;
        for (int i = 0; i < frames; ++i) {
            const sim::Nanoseconds now = i * app::ContactSheet::kFirstInterval;
            // A tile is due at its index times the interval. A frame that comes earlier is offered
            // all the same, and the sheet has to pass over it.
            if (now < static_cast<sim::Nanoseconds>(tiles.size()) * interval) {
                sheet.Offer(now, Solid(i));
                continue;
            }
            sheet.Offer(now, Solid(i));
            tiles.push_back(Solid(i).pixels);
            // The frame has one colour, so its first pixels make the tile however the sheet scales
            // a frame down.
            tiles.back().resize(app::ContactSheet::kTileWidth * app::ContactSheet::kTileHeight);
            if (tiles.size() > app::ContactSheet::kMaxTiles) {
                std::vector<std::vector<sim::Rgb>> kept;
                // Tiles 0, 2, 4 and so on stay, the ones a doubled interval would have chosen.
                // With a limit of 48, for example, the 49th tile leaves 25, and the next is due at
                // 25 * 2 = 50 first intervals, so frame 49 is skipped.
                for (std::size_t t = 0; t < tiles.size(); t += 2) kept.push_back(tiles[t]);
                tiles = kept;
                interval *= 2;
            }
        }
        ASSERT_EQ(sheet.Tiles(), static_cast<int>(tiles.size())) << frames;
        sheet.Write(dir_ / "contact.png");
        int width = 0, height = 0;
        // Layout sets width and height through its arguments, so it has to run before EncodePng is
        // given them.
        const auto layout = app::ContactSheet::Layout(tiles, width, height);
        EXPECT_TRUE(app_test::ReadFile(dir_ / "contact.png") ==
                    [&] {
                        const auto bytes = app::EncodePng({width, height, layout}, app::PngSpeed::Small, "sheet");
                        return std::string(bytes.begin(), bytes.end());
                    }())
            << frames << " frames";
    }
}

TEST_F(PngFiles, FastEncodingKeepsEveryPixel) {
    const sim::Frame frame = Pattern(0);
    app::WritePng(dir_ / "small.png", frame, app::PngSpeed::Small);
    app::WritePng(dir_ / "fast.png", frame, app::PngSpeed::Fast);
    EXPECT_EQ(app_test::ReadFramePixels(dir_ / "small.png"), frame.pixels);
    EXPECT_EQ(app_test::ReadFramePixels(dir_ / "fast.png"), frame.pixels);
}

TEST_F(PngFiles, QueuedFramesAreWrittenWholeEachWithItsOwnPixels) {
    // More frames than the queue holds, on three threads; the frame given
    // is copied, so changing it afterwards changes nothing.
    constexpr int kFrames = 12;
    {
        app::PngQueue queue(3);
        sim::Frame frame;
        for (int i = 0; i < kFrames; ++i) {
            frame = Pattern(i);
            queue.Add(dir_ / ("frame_" + std::to_string(i) + ".png"), frame);
        }
        // The last frame added may still be waiting here; a queue that kept a reference would
        // write pattern 99 as frame 11.
        frame = Pattern(99);
        queue.Finish();
    }
    for (int i = 0; i < kFrames; ++i) {
        EXPECT_EQ(app_test::ReadFramePixels(dir_ / ("frame_" + std::to_string(i) + ".png")), Pattern(i).pixels) << i;
    }
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_TRUE(entry.path().filename().string().starts_with("frame_")) << "left behind: " << entry.path();
    }
}

TEST_F(PngFiles, AFailedFrameIsReportedOnceAndTheFramesAfterItAreNotWritten) {
    app::PngQueue queue(2);
    const sim::Frame frame = Pattern(1);
    queue.Add(dir_ / "frame_0.png", frame);
    // The directory is never made, so this file cannot be created. The call stands outside the
    // try: the error has to come out of a later one.
    queue.Add(dir_ / "missing" / "frame_1.png", frame);
    bool thrown = false;
    try {
        // Either a later Add or Finish may throw, depending on when a worker meets the failure, so
        // both stand in the try.
        for (int i = 2; i < 40; ++i) queue.Add(dir_ / ("frame_" + std::to_string(i) + ".png"), frame);
        queue.Finish();
    } catch (const std::runtime_error& e) {
        thrown = true;
        EXPECT_NE(std::string(e.what()).find("frame_1.png"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(thrown);
    // The error has been handed over once, so finishing again must stay quiet. When an Add threw,
    // this is the first Finish to run.
    EXPECT_NO_THROW(queue.Finish());
    EXPECT_TRUE(fs::exists(dir_ / "frame_0.png"));
    // Written in order: nothing after the failed frame.
    EXPECT_FALSE(fs::exists(dir_ / "frame_39.png"));
}

}  // namespace
