// The closing wipe on the simulated PC, watched frame by frame.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/console.h"
#include "platform/hw.h"
#include "platform/sim/runner.h"
#include "sim/machine.h"
#include "text_effects/close_screen.h"

namespace {

using platform::sim_target::RunBare;

using Page = std::array<std::uint16_t, 2000>;  // character low, attribute high

constexpr std::uint16_t Cell(std::uint8_t character, std::uint8_t attribute) {
    return static_cast<std::uint16_t>(attribute << 8 | character);
}
constexpr int Index(int column, int row) { return (row - 1) * 80 + column - 1; }
constexpr std::uint8_t kLine = 0xC4;

// Collapses runs of equal values.
std::vector<std::uint16_t> Changes(const std::vector<Page>& pages, int cell) {
    std::vector<std::uint16_t> changes;
    for (const Page& page : pages) {
        if (changes.empty() || changes.back() != page[cell]) changes.push_back(page[cell]);
    }
    return changes;
}

// Background of the console (the attribute under the cursor at start-up).
class CloseScreen : public ::testing::TestWithParam<std::uint8_t> {
protected:
    static sim::Machine::Options Options() {
        sim::Machine::Options options;
        options.synthesize = false;
        return options;
    }

    Page Snapshot() const {
        Page page;
        for (int i = 0; i < 2000; ++i) page[i] = Cell(machine_.TextMemory()[2 * i], machine_.TextMemory()[2 * i + 1]);
        return page;
    }

    // A dark screen as the bars leave it (every attribute 7 on the console's
    // background), row 25 marked; the cursor on row 25.
    void Run() {
        background_ = GetParam();
        machine_.OnFrame([this](const sim::Frame&) { pages_.push_back(Snapshot()); });
        RunBare(machine_, [&] {
            for (int row = 1; row <= 25; ++row) {
                for (int column = 1; column <= 80; ++column) {
                    const auto offset = static_cast<std::uint16_t>(2 * Index(column, row));
                    hw::WriteVideo(offset, static_cast<std::uint8_t>(row == 25 ? 'z' : 'a' + (column + row) % 26));
                    hw::WriteVideo(offset + 1, row == 25 ? 0x1E : background_ | 0x07);
                }
            }
            hw::Registers cursor;
            cursor.ax = 0x0200;
            cursor.dx = 0x1804;  // row 25, column 5: its attribute is the console's
            hw::WriteVideo(2 * Index(5, 25) + 1, background_ | 0x07);
            hw::VideoBios(cursor);
            platform::ConsoleStartup();
            before_ = Snapshot();
            pages_.push_back(before_);
            start_ = machine_.Now();
            text_effects::CloseScreen();
            end_ = machine_.Now();
            pages_.push_back(Snapshot());
        });
    }

    std::uint16_t Grey(std::uint8_t character = kLine) const { return Cell(character, background_ | 0x08); }
    std::uint16_t Black() const { return Cell(kLine, background_); }

    sim::Machine machine_{Options()};
    std::uint8_t background_ = 0;
    Page before_{};
    std::vector<Page> pages_;  // before, one per frame, after
    sim::Nanoseconds start_ = 0, end_ = 0;
};

TEST_P(CloseScreen, LeavesDarkLinesAndABlankMiddleRowAndRow25AsItWas) {
    Run();
    const Page& after = pages_.back();
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const int i = Index(column, row);
            const std::uint16_t expected = row == 25 ? before_[i] : row == 12 ? Grey(' ') : Black();
            ASSERT_EQ(after[i], expected) << "column " << column << " row " << row;
        }
    }
    // 12 x 50 + 40 x 10 + 100 ms of waits, then a few milliseconds of video
    // memory and BIOS time for the drawing.
    EXPECT_GE(end_ - start_, 1100 * sim::kMillisecond);
    EXPECT_LT(end_ - start_, 1110 * sim::kMillisecond);
}

TEST_P(CloseScreen, EachRowShowsDarkGreyThenBlackPairByPairAndNothingScrolls) {
    Run();
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const int i = Index(column, row);
            const auto changes = Changes(pages_, i);
            SCOPED_TRACE(testing::Message() << "column " << column << " row " << row);
            if (row == 25) {
                EXPECT_EQ(changes, (std::vector<std::uint16_t>{before_[i]}));
            } else if (row == 12) {
                // The black redraw lasts only until the shrinking line starts.
                const std::vector<std::uint16_t> seen{before_[i], Grey(), Black(), Grey(), Grey(' ')};
                const std::vector<std::uint16_t> unseen{before_[i], Grey(), Grey(' ')};
                EXPECT_TRUE(changes == seen || changes == unseen);
            } else {
                EXPECT_EQ(changes, (std::vector<std::uint16_t>{before_[i], Grey(), Black()}));
            }
        }
    }

    // The pairs (1, 24), (2, 23), ... (12, 13) in turn, 50 ms apart; each
    // pair is black by the time the next one shows.
    const auto firstGrey = [&](int row) {
        for (std::size_t p = 0; p < pages_.size(); ++p) {
            if (pages_[p][Index(1, row)] == Grey()) return static_cast<int>(p);
        }
        return -1;
    };
    for (int upper = 1; upper <= 12; ++upper) {
        const int lower = 25 - upper;
        const int shown = firstGrey(upper);
        ASSERT_GE(shown, 0);
        EXPECT_TRUE(firstGrey(lower) == shown || firstGrey(lower) == shown + 1) << upper;
        if (upper < 12) {
            const int next = firstGrey(upper + 1);
            EXPECT_GE(next, shown + 3) << upper;  // 50 ms is 3.5 frames
            EXPECT_EQ(pages_[next][Index(1, upper)], Black()) << upper;
            EXPECT_EQ(pages_[next][Index(1, lower)], Black()) << upper;
        }
    }
}

TEST_P(CloseScreen, TheMiddleLineShrinksFromBothEndsToTheCentre) {
    Run();
    std::array<int, 81> blanked{};  // first page with the cell of row 12 blank
    for (int column = 1; column <= 80; ++column) {
        blanked[column] = -1;
        for (std::size_t p = 0; p < pages_.size() && blanked[column] < 0; ++p) {
            if (pages_[p][Index(column, 12)] == Grey(' ')) blanked[column] = static_cast<int>(p);
        }
        ASSERT_GE(blanked[column], 0) << column;
    }
    for (int column = 1; column < 40; ++column) {
        EXPECT_LE(blanked[column], blanked[column + 1]) << column;
        EXPECT_LE(blanked[81 - column], blanked[80 - column]) << column;
    }
    // 39 steps of 10 ms from the outermost pair to the innermost.
    EXPECT_GE(blanked[40] - blanked[1], 26);
    EXPECT_LE(blanked[40] - blanked[1], 29);
}

INSTANTIATE_TEST_SUITE_P(Background, CloseScreen, ::testing::Values(std::uint8_t{0x00}, std::uint8_t{0x10}),
                         [](const auto& info) { return info.param == 0 ? "Black" : "Blue"; });

}  // namespace
