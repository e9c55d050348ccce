// The typewriter on the simulated PC: the three stages of each character,
// the pauses and where the characters land.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "intro/data.h"
#include "intro/release.h"
#include "platform/console.h"
#include "platform/hw.h"
#include "platform/sim/runner.h"
#include "sim/machine.h"
#include "text_effects/typewriter.h"

namespace {

// The built-in release's credit line.
std::string_view Credit() { return intro::ReleaseFrom(intro::BuiltInData, {}).CreditText; }

using platform::sim_target::RunBare;

using Page = std::array<std::uint16_t, 2000>;  // character low, attribute high

// The character goes through an unsigned byte first: where char is signed, one above 0x7F would be
// sign-extended and overwrite the attribute. Cell('.', 0x07) is 0x072E.
constexpr std::uint16_t Cell(char character, std::uint8_t attribute) {
    return static_cast<std::uint16_t>(attribute << 8 | static_cast<std::uint8_t>(character));
}
// Columns and rows count from 1, as on the console: (1, 1) is cell 0, (2, 3) is 161 and (80, 25)
// is 1999.
constexpr int Index(int column, int row) { return (row - 1) * 80 + column - 1; }
constexpr std::uint16_t kDot = Cell('.', 0x07);
// Video memory and BIOS time of the three stages, above their waits.
constexpr sim::Nanoseconds kDrawingPerCharacter = 100 * sim::kMicrosecond;

// The test that records frames passes true; the two that look only at text memory and the clock
// pass false.
sim::Machine::Options Options(bool render) {
    sim::Machine::Options options;
    options.render = render;
    options.synthesize = false;
    return options;
}

Page Snapshot(const sim::Machine& machine) {
    Page page;
    for (int i = 0; i < 2000; ++i) {
        // Same layout as Cell, so a snapshot's entries compare directly with its values.
        page[i] = static_cast<std::uint16_t>(machine.TextMemory()[2 * i + 1] << 8 | machine.TextMemory()[2 * i]);
    }
    return page;
}

// A page of dots, light grey on black; the console started on it.
void PrepareScreen() {
    // Two bytes per cell, the character at the even offset and its attribute after it: 4000 bytes
    // for 2000 cells.
    for (std::uint16_t i = 0; i < 4000; i += 2) {
        hw::WriteVideo(i, '.');
        hw::WriteVideo(i + 1, 0x07);
    }
    // Comes after the fill because the console takes its background from the attribute under the
    // cursor at start-up.
    platform::ConsoleStartup();
}

TEST(TypeText, TheCreditLineIsStruckDarkGreyLightGreyWhiteCharacterByCharacter) {
    sim::Machine machine(Options(true));
    std::vector<Page> pages;
    // Set before the run, so frames during the fill would be recorded too. The expected changes
    // begin with a dot, so the fill has to finish before the first frame.
    machine.OnFrame([&](const sim::Frame&) { pages.push_back(Snapshot(machine)); });
    sim::Nanoseconds start = 0, end = 0;
    std::uint8_t foregroundAfter = 0;
    RunBare(machine, [&] {
        PrepareScreen();
        // Makes sure the untouched page is recorded even if no frame falls between the fill and
        // the first character.
        pages.push_back(Snapshot(machine));
        start = machine.Now();
        text_effects::TypeText(1, 1, Credit());
        end = machine.Now();
        pages.push_back(Snapshot(machine));
        // Writes one more character well away from the text to read back which attribute TypeText
        // leaves the console with: white, 0x0F.
        platform::ConMoveTo(1, 10);
        platform::ConWrite('x');
        foregroundAfter = machine.TextMemory()[2 * Index(1, 10) + 1];
    });

    const std::string_view text = Credit();
    // The columns 2 to 28 and the time limits below rest on this length, so another credit line
    // stops the test here.
    ASSERT_EQ(text.size(), 27u);
    std::vector<int> white(text.size());  // first page with the character in white
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const int i = Index(column, row);
            // The values this cell went through, with runs of equal ones collapsed, so the number
            // of frames a stage lasts does not matter.
            std::vector<std::uint16_t> changes;
            for (const Page& page : pages) {
                if (changes.empty() || changes.back() != page[i]) changes.push_back(page[i]);
            }
            SCOPED_TRACE(testing::Message() << "column " << column << " row " << row);
            if (row == 1 && column >= 2 && column <= 28) {
                // With X = 1 the first character lands in column 2, so column 2 holds text[0] and
                // column 28 holds text[26].
                const char c = text[column - 2];
                // Every stage lasts 27 ms, longer than a frame: each is seen.
                EXPECT_EQ(changes, (std::vector<std::uint16_t>{kDot, Cell(c, 0x08), Cell(c, 0x07), Cell(c, 0x0F)}));
                for (std::size_t p = 0; p < pages.size(); ++p) {
                    if (pages[p][i] == Cell(c, 0x0F)) {
                        white[column - 2] = static_cast<int>(p);
                        break;
                    }
                }
            } else {
                EXPECT_EQ(changes, (std::vector<std::uint16_t>{kDot}));
            }
        }
    }
    // One character after the other: the next is struck once this one is white.
    for (std::size_t k = 1; k < text.size(); ++k) EXPECT_GT(white[k], white[k - 1]) << k;
    EXPECT_GE(end - start, 27 * 81 * sim::kMillisecond);  // no comma in the line
    // The waits come to 27 x 81 = 2187 ms, and drawing may add 27 x 0.1 = 2.7 ms, so the whole
    // line must take less than 2189.7 ms.
    EXPECT_LT(end - start, 27 * (81 * sim::kMillisecond + kDrawingPerCharacter));
    EXPECT_EQ(foregroundAfter, 0x0F);
}

TEST(TypeText, WaitsThreeStagesPerCharacterAndLongerAfterACommaOnly) {
    struct Case {
        std::string_view text;
        int milliseconds;
    };
    // A character costs 3 x 27 = 81 ms and a comma 200 ms more: "a, b." takes 405 + 200 = 605 ms.
    // The last case shows that blanks, full stops and semicolons add nothing.
    for (const Case& c : {Case{"", 0}, Case{"A", 81}, Case{",", 281}, Case{"a, b.", 5 * 81 + 200},
                          Case{"1,2,3", 5 * 81 + 400}, Case{" . ;", 4 * 81}}) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
        sim::Machine machine(Options(false));
        sim::Nanoseconds start = 0, end = 0;
        Page before{};
        RunBare(machine, [&] {
            PrepareScreen();
            before = Snapshot(machine);
            start = machine.Now();
            text_effects::TypeText(10, 5, c.text);
            end = machine.Now();
        });
        EXPECT_GE(end - start, c.milliseconds * sim::kMillisecond);
        // The extra microsecond leaves room for the empty text: its other terms are 0, and no
        // duration is below 0.
        EXPECT_LT(end - start, c.milliseconds * sim::kMillisecond +
                                   static_cast<sim::Nanoseconds>(c.text.size()) * kDrawingPerCharacter +
                                   sim::kMicrosecond);
        if (c.text.empty()) {
            EXPECT_EQ(Snapshot(machine), before);
        }
    }
}

TEST(TypeText, CharactersGoToColumnXPlusIAndOutsideTheWindowFollowTheCursor) {
    struct Expected {
        int column, row;
        char character;
        std::uint8_t attribute;
    };
    struct Case {
        std::int16_t x, y;
        std::string_view text;
        std::vector<Expected> cells;
    };
    // At an accepted position the three stages overwrite one cell and only white remains; at a
    // refused one they spread over three cells, so dark and light grey show as well. From X = 254,
    // A takes columns 1 to 3 of row 5, B 4 to 6 and C 7 to 9. Cut to 8 bits, column 257 would
    // become 1 and put C in row 3, so that cell is checked to be still a dot.
    const std::vector<Case> cases{
        {0, 3, "ab", {{1, 3, 'a', 0x0F}, {2, 3, 'b', 0x0F}, {3, 3, '.', 0x07}}},
        {1, 1, "ab", {{1, 1, '.', 0x07}, {2, 1, 'a', 0x0F}, {3, 1, 'b', 0x0F}}},
        // Columns 81 and 82 are ignored: each stage lands where the last left the cursor.
        {78, 1, "ABCD", {{79, 1, 'A', 0x0F}, {80, 1, 'B', 0x0F}, {1, 2, 'C', 0x08}, {2, 2, 'C', 0x07},
                         {3, 2, 'C', 0x0F}, {4, 2, 'D', 0x08}, {5, 2, 'D', 0x07}, {6, 2, 'D', 0x0F}}},
        // Columns 255 to 257 do not fit the console's 8 bits; still outside the window.
        {254, 3, "ABC", {{1, 5, 'A', 0x08}, {3, 5, 'A', 0x0F}, {4, 5, 'B', 0x08}, {7, 5, 'C', 0x08},
                         {9, 5, 'C', 0x0F}, {1, 3, '.', 0x07}}},
        // A row outside the window.
        {0, 26, "A", {{1, 5, 'A', 0x08}, {2, 5, 'A', 0x07}, {3, 5, 'A', 0x0F}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "X " << c.x << " Y " << c.y << " \"" << c.text << '"');
        // A new machine for each case, so no text or cursor position carries over.
        sim::Machine machine(Options(false));
        RunBare(machine, [&] {
            PrepareScreen();
            // Gives the refused positions a known place to start: the cases with X = 254 and with
            // row 26 begin writing here.
            platform::ConMoveTo(1, 5);
            text_effects::TypeText(c.x, c.y, c.text);
        });
        for (const Expected& e : c.cells) {
            EXPECT_EQ(Snapshot(machine)[Index(e.column, e.row)], Cell(e.character, e.attribute))
                << "column " << e.column << " row " << e.row;
        }
    }
}

}  // namespace
