// The title picture's build: the committed asset, and the faults the layout
// rules must catch, each reported at its row and column.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tools/picture/picture.h"
#include "tools/picture/repertoire.h"
#include "tools/picture/utf8.h"

namespace {

using Lines = std::vector<std::u32string>;

// Read in binary so that the line ends reach the builder as they are in the file.
std::string AssetText() {
    std::ifstream in(QVN_SOURCE_DIR "/assets/title_picture.txt", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Decoding first makes one element per character, so column n is element n - 1 whatever its length
// in UTF-8. Text after the last newline is not returned, so the asset has to end with one.
Lines AssetLines() {
    Lines lines;
    std::u32string all = picture::DecodeUtf8(AssetText());
    std::size_t start = 0;
    for (std::size_t end; (end = all.find(U'\n', start)) != std::u32string::npos; start = end + 1) {
        lines.push_back(all.substr(start, end - start));
    }
    return lines;
}

// Undoes AssetLines: with the default line end, unedited lines give back the asset's text, as the
// last line gets its end too.
std::string Join(const Lines& lines, std::string_view lineEnd = "\n") {
    std::string text;
    for (const std::u32string& line : lines) {
        for (const char32_t c : line) text += picture::EncodeUtf8(c);
        text += lineEnd;
    }
    return text;
}

// Rows and columns count from 1, as in the builder's messages. The reference lets a fault edit the
// cell in place; nothing checks the range, so the cell must exist.
char32_t& Cell(Lines& lines, int row, int column) {
    return lines[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

// The character byte of a cell, the attribute being the next one: row 20, column 18 is at ((19 x
// 80) + 17) x 2 = 3074.
std::uint8_t Byte(const std::vector<std::uint8_t>& block, int row, int column) {
    return block[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2)];
}

TEST(TitlePicture, CommittedAssetBuildsToThePageImage) {
    const Lines lines = AssetLines();
    // The loops below index 25 lines of 80 characters. This covers the number of lines, and a
    // build without errors covers their length, since a shorter or longer line is an error.
    ASSERT_EQ(lines.size(), 25u);
    const picture::BuildResult result = picture::Build(AssetText());
    ASSERT_TRUE(result.errors.empty()) << picture::Format("title_picture.txt", result.errors.front());
    ASSERT_EQ(result.block.size(), 4000u);

    // Character then attribute 0, row by row; the characters are the text's,
    // mapped through the repertoire.
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const std::size_t at = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
            ASSERT_EQ(result.block[at + 1], 0) << row << ":" << column;
            ASSERT_EQ(picture::ToUnicode(result.block[at]), lines[row - 1][column - 1]) << row << ":" << column;
        }
    }

    const auto blank = [&](int row, int column) { return Byte(result.block, row, column) == ' '; };
    for (int column = 1; column <= 80; ++column) {
        EXPECT_TRUE(blank(1, column));
        for (int row = 22; row <= 25; ++row) EXPECT_TRUE(blank(row, column));
    }
    for (int row = 1; row <= 25; ++row) EXPECT_TRUE(blank(row, 80));

    std::string name;
    // 19 columns for 19 characters: eight letters with a blank between each two, two blanks and
    // the digits.
    for (int column = 18; column <= 36; ++column) name += static_cast<char>(Byte(result.block, 20, column));
    EXPECT_EQ(name, "Q U O R V A N E  96");
    EXPECT_EQ(Byte(result.block, 19, 1), 0xC4);
    // Spot checks of the stored codes themselves, which the loop above sees only through
    // ToUnicode: a mapping wrong in the same way in both directions would pass there.
    EXPECT_EQ(Byte(result.block, 19, 12), 0xB2);
    EXPECT_EQ(Byte(result.block, 20, 62), 0xB2);
    EXPECT_EQ(Byte(result.block, 21, 62), '[');
    EXPECT_EQ(Byte(result.block, 21, 66), ']');
    EXPECT_EQ(Byte(result.block, 8, 12), 0xB0);
}

TEST(TitlePicture, EditorLineEndsAndByteOrderMarkAreAccepted) {
    const std::vector<std::uint8_t> plain = picture::Build(AssetText()).block;
    // A failed build gives an empty block, and two failures would compare equal below; the size
    // rules that out.
    ASSERT_EQ(plain.size(), 4000u);
    EXPECT_EQ(picture::Build(Join(AssetLines(), "\r\n")).block, plain);
    // The three bytes are the byte order mark U+FEFF in UTF-8. It must not count as a character,
    // or row 1 would be one column too long.
    std::string withMark = "\xEF\xBB\xBF";
    withMark += AssetText();
    EXPECT_EQ(picture::Build(withMark).block, plain);
    std::string noFinalLineEnd = AssetText();
    noFinalLineEnd.pop_back();
    EXPECT_EQ(picture::Build(noFinalLineEnd).block, plain);
}

// The blank between the crossing line and the first stroke it passes behind.
int FirstGapBeforeAStroke(const Lines& lines) {
    // Row 13, the row of the crossing line.
    const std::u32string& row = lines[12];
    for (std::size_t c = 1; c + 1 < row.size(); ++c) {
        // Looks for a line character, one blank, then something that is neither: in "─ █" the
        // blank is column 2. The loop leaves out both ends of the row so that both neighbours
        // exist. The result is a column counted from 1, which leaves 0 to mean that there is none.
        if (row[c] == U' ' && row[c - 1] == U'─' && row[c + 1] != U' ' && row[c + 1] != U'─') {
            return static_cast<int>(c) + 1;
        }
    }
    return 0;
}

struct Fault {
    const char* name;
    std::function<void(Lines&)> edit;  // one fault in the committed picture
    // Where the fault must be reported, which need not be the edited cell: a line drawn into the
    // gap is reported at the stroke beside it, one column on.
    int row;
    int column;
    const char* says;  // a part of the message
};

TEST(TitlePicture, EachFaultIsReportedOnceAtItsCell) {
    // Searched for in the asset rather than written as a number, so the artwork can change without
    // breaking the case that uses it.
    const int gap = FirstGapBeforeAStroke(AssetLines());
    ASSERT_NE(gap, 0);
    // Each edit has to break one rule only, as the loop below accepts a single error. A line of 79
    // characters is reported at column 80, the first one missing, and a line of 81 at column 81,
    // the first one too many. A picture of 24 lines is reported at row 25 and one of 26 lines at
    // row 26, for the same reason.
    const std::vector<Fault> faults = {
        {"line too short", [](Lines& l) { l[4].pop_back(); }, 5, 80, "79 characters long, expected 80"},
        {"line too long", [](Lines& l) { l[4] += U' '; }, 5, 81, "81 characters long, more than the 80"},
        {"24 lines", [](Lines& l) { l.pop_back(); }, 25, 1, "24 lines, expected 25"},
        {"26 lines", [](Lines& l) { l.push_back(std::u32string(80, U' ')); }, 26, 1, "26 lines, expected 25"},
        {"outside the repertoire", [](Lines& l) { Cell(l, 3, 40) = U'é'; }, 3, 40, "U+00E9 'é' is not in the repertoire"},
        {"row 1", [](Lines& l) { Cell(l, 1, 5) = U'█'; }, 1, 5, "(blank row 1)"},
        {"row 23", [](Lines& l) { Cell(l, 23, 40) = U'▀'; }, 23, 40, "(blank rows 22-25)"},
        {"column 80", [](Lines& l) { Cell(l, 10, 80) = U'█'; }, 10, 80, "expected ' ' (blank column 80), found '█'"},
        {"frame line", [](Lines& l) { Cell(l, 19, 30) = U' '; }, 19, 30, "expected '─' (upper frame line)"},
        {"blank beside a post", [](Lines& l) { Cell(l, 19, 13) = U'─'; }, 19, 13, "(blank beside a frame post)"},
        {"frame post", [](Lines& l) { Cell(l, 20, 62) = U'▒'; }, 20, 62, "expected '▓' (shade pillar), found '▒'"},
        {"name letter", [](Lines& l) { Cell(l, 20, 20) = U'X'; }, 20, 20, "expected 'U' (name row), found 'X'"},
        {"name row blank", [](Lines& l) { Cell(l, 20, 14) = U'X'; }, 20, 14,
         "expected ' ' (fixed blank of the name row), found 'X'"},
        {"tag bracket", [](Lines& l) { Cell(l, 21, 62) = U'x'; }, 21, 62, "expected '[' (tag field)"},
        {"blank signature", [](Lines& l) { Cell(l, 21, 64) = U' '; }, 21, 64, "non-blank character"},
        {"beside the tag", [](Lines& l) { Cell(l, 21, 67) = U'─'; }, 21, 67, "(blank beside the tag field)"},
        {"missing pillar cell", [](Lines& l) { Cell(l, 8, 12) = U' '; }, 8, 12, "expected '░' (shade pillar)"},
        {"row 18", [](Lines& l) { Cell(l, 18, 30) = U'▄'; }, 18, 30, "(blank row 18 beside the pillars)"},
        {"shade in a letter", [](Lines& l) { Cell(l, 3, 20) = U'▒'; }, 3, 20, "a block character or blank (logo)"},
        {"line above row 13", [](Lines& l) { Cell(l, 5, 40) = U'─'; }, 5, 40, "a block character or blank (logo)"},
        {"text in row 13", [](Lines& l) { Cell(l, 13, 40) = U'Q'; }, 13, 40, "(crossing line row)"},
        {"between the digits", [](Lines& l) { Cell(l, 8, 74) = U'█'; }, 8, 74, "(gap between the digits)"},
        {"empty digit box",
         [](Lines& l) {
             // Clears all 16 cells of the box, yet one error is expected, at its upper left
             // corner.
             for (int r = 7; r <= 10; ++r)
                 for (int c = 70; c <= 73; ++c) Cell(l, r, c) = U' ';
         },
         7, 70, "digit box in columns 70-73, rows 7-10 is empty"},
        {"line touches a stroke", [gap](Lines& l) { Cell(l, 13, gap) = U'─'; }, 13, gap + 1,
         "stroke touches the crossing line"},
        {"no crossing line",
         [](Lines& l) {
             // Takes out the line alone and leaves the strokes of the letters in row 13, so the
             // missing line is the only fault.
             for (char32_t& c : l[12])
                 if (c == U'─') c = U' ';
         },
         13, 1, "no crossing line"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // A fresh copy for each fault, so that edits do not add up.
        Lines lines = AssetLines();
        fault.edit(lines);
        const picture::BuildResult result = picture::Build(Join(lines));
        // One fault is enough to withhold the whole block; no partly built picture is returned.
        EXPECT_TRUE(result.block.empty());
        ASSERT_EQ(result.errors.size(), 1u) << picture::Format("title_picture.txt", result.errors.front());
        const std::string message = picture::Format("title_picture.txt", result.errors.front());
        // File, row and column separated by colons, as compilers print them:
        // "title_picture.txt:5:80: " for the short line.
        const std::string where = "title_picture.txt:" + std::to_string(fault.row) + ":" + std::to_string(fault.column) + ": ";
        EXPECT_TRUE(message.starts_with(where)) << message;
        EXPECT_NE(message.find(fault.says), std::string::npos) << message;
    }
}

TEST(TitlePicture, MalformedUtf8IsReportedAtItsColumn) {
    std::string text = AssetText();
    // Row 2 begins with a blank; a stray byte in its place keeps the length.
    const std::size_t rowTwo = text.find('\n') + 1;
    // The byte replaced must be a whole character. Overwriting the first byte of a longer sequence
    // would leave its other bytes stray as well.
    ASSERT_EQ(text[rowTwo], ' ');
    // 0xFF occurs nowhere in valid UTF-8, so it is malformed whatever follows it.
    text[rowTwo] = '\xFF';
    const picture::BuildResult result = picture::Build(text);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors.front().row, 2);
    EXPECT_EQ(result.errors.front().column, 1);
    EXPECT_NE(result.errors.front().message.find("malformed UTF-8"), std::string::npos);
}

}  // namespace
