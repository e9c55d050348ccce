/*
 * Checks a screen against a fixed layout and gives every departure as a finding. RuleAt derives
 * one rule per cell from the tables at the top, and CheckCells tests each cell against its rule
 * alone. Two more passes cover what a single cell can't show: how the crossing line meets its
 * neighbours, and whether each digit box holds anything. All passes add to one list, so findings
 * come pass by pass; rows and columns count from 1.
 */
#include "tools/picture/layout.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/picture/repertoire.h"

namespace picture {

namespace {

using cp437::kBlank;
using cp437::kHorizontalLine;

constexpr int kLastLogoRow = 17;
constexpr int kLineRow = 13;
constexpr int kNameRow = 20;
constexpr int kNameColumn = 18;
// Starts at kNameColumn and is 19 cells long, so it fills columns 18 to 36. Its spaces are cells
// that must be blank.
constexpr std::u32string_view kName = U"Q U O R V A N E  96";

struct Span {
    int first;
    int last;
    constexpr bool Holds(int column) const { return column >= first && column <= last; }
};

// The gaps, columns 11-13 and 61-63, leave a blank on each side of the posts in columns 12 and 62.
constexpr std::array<Span, 3> kUpperFrameLine{{{1, 10}, {14, 60}, {64, 79}}};
constexpr std::array<Span, 2> kLowerFrameLine{{{1, 60}, {68, 79}}};
// Both ends are brackets, which leaves columns 63 to 65 for the signature.
constexpr Span kTagField{62, 66};

// Shades from the top of each stretch down; the lowest cells of columns 12
// and 62 are the frame posts.
struct Pillar {
    int column;
    int firstRow;
    std::u32string_view shades;
};
// One shade per row: the first entry covers rows 5 to 12 and the second rows 18 to 20. No stretch
// includes row 13, which keeps that row free for the crossing line.
constexpr std::array<Pillar, 6> kPillars{{
    {12, 5, U"▒░░░░░▒▒"},
    {12, 18, U"▒▓▓"},
    {46, 3, U"▒░"},
    {46, 15, U"░▒▒▓"},
    {61, 5, U"▒░"},
    {62, 14, U"░▒▒▒▒▓▓"},
}};

struct DigitBox {
    Span columns;
};
constexpr int kDigitFirstRow = 7;
constexpr int kDigitLastRow = 10;
constexpr std::array<DigitBox, 2> kDigitBoxes{{{{70, 73}}, {{75, 78}}}};
constexpr int kDigitGapColumn = 74;

enum class Kind {
    Exact,      // exactly `code`
    Signature,  // any character but blank
    Logo,       // blank or a block element
    LogoOrLine  // blank, a block element or the line character
};

// `code` counts only for Kind::Exact, the other kinds set it to 0. `what` names the part of the
// layout in the message.
struct Rule {
    Kind kind;
    std::uint8_t code;
    std::string_view what;
};

// `c` must have a code page 437 byte, because the conversion's result is dereferenced as it is.
// This binds any character added to the tables above.
constexpr Rule Exact(char32_t c, std::string_view what) { return {Kind::Exact, *ToCodePage437(c), what}; }
constexpr Rule Blank(std::string_view what) { return {Kind::Exact, kBlank, what}; }

template <std::size_t N>
constexpr bool AnyHolds(const std::array<Span, N>& spans, int column) {
    for (const Span s : spans) {
        if (s.Holds(column)) return true;
    }
    return false;
}

// A column may have several stretches, so both column and row decide. Row 19 of column 12 misses
// the first entry and finds the second, where the shade's index is 19 - 18 = 1. The pointer is
// into the constant table; null means no pillar there.
constexpr const Pillar* PillarAt(int row, int column) {
    for (const Pillar& p : kPillars) {
        if (p.column == column && row >= p.firstRow && row < p.firstRow + static_cast<int>(p.shades.size())) return &p;
    }
    return nullptr;
}

constexpr Rule NameRowRule(int column) {
    const int i = column - kNameColumn;
    // The range tests come first, as a negative `i` would turn into a huge index in the cast.
    if (i < 0 || i >= static_cast<int>(kName.size()) || kName[static_cast<std::size_t>(i)] == U' ') {
        return Blank("fixed blank of the name row");
    }
    return Exact(kName[static_cast<std::size_t>(i)], "name row");
}

constexpr Rule TagRowRule(int column) {
    if (AnyHolds(kLowerFrameLine, column)) return Exact(U'─', "lower frame line");
    // The brackets have to be tested before Holds, which counts both ends as inside and would
    // accept any signature character there.
    if (column == kTagField.first) return Exact(U'[', "tag field");
    if (column == kTagField.last) return Exact(U']', "tag field");
    if (kTagField.Holds(column)) return {Kind::Signature, 0, "signature in the tag field"};
    return Blank("blank beside the tag field");
}

// The first test that fits wins, so the order matters. Pillars come before rows 18 to 20, since
// the posts run through rows that are otherwise blank, frame line or name. What no test claims in
// rows 2 to 17 is free logo space.
constexpr Rule RuleAt(int row, int column) {
    if (column == Screen::kColumns) return Blank("blank column 80");
    if (row == 1) return Blank("blank row 1");
    if (row > 21) return Blank("blank rows 22-25");
    if (const Pillar* p = PillarAt(row, column)) {
        return Exact(p->shades[static_cast<std::size_t>(row - p->firstRow)], "shade pillar");
    }
    if (row == kLastLogoRow + 1) return Blank("blank row 18 beside the pillars");
    if (row == 19) {
        return AnyHolds(kUpperFrameLine, column) ? Exact(U'─', "upper frame line") : Blank("blank beside a frame post");
    }
    if (row == kNameRow) return NameRowRule(column);
    if (row == 21) return TagRowRule(column);
    if (column == kDigitGapColumn && row >= kDigitFirstRow && row <= kDigitLastRow) {
        return Blank("gap between the digits");
    }
    if (row == kLineRow) return {Kind::LogoOrLine, 0, "crossing line row"};
    return {Kind::Logo, 0, "logo"};
}

// Has a case for each Kind, as Allows does, and a new kind needs one in both: without it Allows
// refuses every character and the message has nothing to expect.
std::string Expected(const Rule& rule) {
    switch (rule.kind) {
        case Kind::Exact: return Quoted(rule.code);
        case Kind::Signature: return "a non-blank character";
        case Kind::Logo: return "a block character or blank";
        case Kind::LogoOrLine: return "a block character, " + Quoted(kHorizontalLine) + " or blank";
    }
    return {};
}

bool Allows(const Rule& rule, std::uint8_t found) {
    switch (rule.kind) {
        case Kind::Exact: return found == rule.code;
        case Kind::Signature: return found != kBlank;
        case Kind::Logo: return found == kBlank || IsBlockElement(found);
        case Kind::LogoOrLine: return found == kBlank || found == kHorizontalLine || IsBlockElement(found);
    }
    return false;
}

void CheckCells(const Screen& screen, std::vector<Diagnostic>& errors) {
    for (int row = 1; row <= Screen::kRows; ++row) {
        for (int column = 1; column <= Screen::kColumns; ++column) {
            const Rule rule = RuleAt(row, column);
            const std::uint8_t found = screen.At(row, column);
            if (!Allows(rule, found)) {
                errors.push_back({row, column,
                                  "expected " + Expected(rule) + " (" + std::string(rule.what) + "), found " +
                                      Quoted(found)});
            }
        }
    }
}

// The line weaves: where it passes behind a stroke it stops one blank short
// of it; where it passes in front it takes the stroke's cells. Either way no
// line cell touches a block.
void CheckCrossingLine(const Screen& screen, std::vector<Diagnostic>& errors) {
    bool seen = false;
    // Column 80 is left out because its rule already demands a blank. The right neighbour thus
    // reaches column 80 at most, and only the left one needs the test against the edge.
    for (int column = 1; column < Screen::kColumns; ++column) {
        if (screen.At(kLineRow, column) != kHorizontalLine) continue;
        seen = true;
        for (const int side : {column - 1, column + 1}) {
            if (side >= 1 && IsBlockElement(screen.At(kLineRow, side))) {
                // Placed at the stroke's cell, not the line's: a line ending in column 20 beside a
                // block in column 21 is reported at column 21.
                errors.push_back({kLineRow, side,
                                  "stroke touches the crossing line; leave one blank between them or let the line "
                                  "take the stroke's cell"});
            }
        }
    }
    // Blanks are allowed all along this row, so CheckCells accepts it without a line. No single
    // cell is at fault, hence column 1.
    if (!seen) errors.push_back({kLineRow, 1, "row 13 holds no crossing line"});
}

// Blank is a legal logo cell, so an empty box passes CheckCells and has to be caught here. One
// non-blank cell among the 16 is enough; whether it is a permitted character is left to
// CheckCells. The finding goes to the box's top left cell, such as row 7, column 70.
void CheckDigits(const Screen& screen, std::vector<Diagnostic>& errors) {
    for (const DigitBox& box : kDigitBoxes) {
        bool drawn = false;
        for (int row = kDigitFirstRow; row <= kDigitLastRow; ++row) {
            for (int column = box.columns.first; column <= box.columns.last; ++column) {
                drawn = drawn || screen.At(row, column) != kBlank;
            }
        }
        if (!drawn) {
            errors.push_back({kDigitFirstRow, box.columns.first,
                              "the digit box in columns " + std::to_string(box.columns.first) + "-" +
                                  std::to_string(box.columns.last) + ", rows 7-10 is empty"});
        }
    }
}

}  // namespace

std::vector<Diagnostic> CheckLayout(const Screen& screen) {
    std::vector<Diagnostic> errors;
    CheckCells(screen, errors);
    CheckCrossingLine(screen, errors);
    CheckDigits(screen, errors);
    return errors;
}

}  // namespace picture
