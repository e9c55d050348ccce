// The text score: the built-in music, the storage coding Build does, Dump's
// round trip on any module, and the faults Build reports.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/hsc_layout.h"
#include "tools/score/score.h"

namespace {

namespace hsc = formats::hsc;
using Bytes = std::vector<std::uint8_t>;

// Turns text scores into modules with score::Build and back with score::Dump, and compares the
// bytes. The real music is built once and checked against its known size, order list and content,
// while small scores pin how fields, cells and order words are stored. Odd and random modules go
// through Dump and Build and must come back unchanged. Last, a good score with a fault edited in
// must fail with the right line, column and message; Build then returns an empty module beside the
// error.
std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

Bytes BuildOrFail(const std::string& text) {
    score::BuildResult result = score::Build(text);
    // This check is not fatal: after an error the caller still gets the result's module, which is
    // empty, and must know its size before indexing into it.
    EXPECT_EQ(result.error, "");
    return result.module;
}

std::uint8_t NoteAt(const Bytes& m, std::size_t p, std::size_t r, std::size_t c) {
    return m[hsc::CellOffset(p, r, c)];
}

// ---- The built-in music ---------------------------------------------------

class BuiltInMusic : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Built once for the whole suite, as the tests only read it. Module() may be called only
        // between this and TearDownTestSuite, while the pointer is valid.
        module_ = new Bytes(BuildOrFail(ReadText(QVN_SOURCE_DIR "/assets/music.score")));
    }
    static void TearDownTestSuite() { delete module_; }
    static const Bytes& Module() { return *module_; }

private:
    static inline Bytes* module_ = nullptr;
};

TEST_F(BuiltInMusic, HasSixteenPatternsAndTheOrderList) {
    ASSERT_EQ(Module().size(), 20019u);
    // 1587 + 16 * 1152 = 20019: the records and the order list, then per pattern 64 rows of 9
    // cells of two bytes.
    ASSERT_EQ(hsc::ModuleBytes(16), 20019u);
    Bytes order(hsc::kOrderBytes, 0);
    const std::array<std::uint8_t, 34> song = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 7, 8, 9, 10, 11, 12,
                                               11, 12, 7, 8, 9, 10, 7, 8, 9, 10, 11, 12, 11, 12, 13, 14, 15};
    std::copy(song.begin(), song.end(), order.begin());
    order[34] = order[35] = order[36] = 0xFF;
    EXPECT_EQ(Bytes(Module().begin() + hsc::kOrderOffset,
                    Module().begin() + hsc::kPatternOffset),
              order);
}

TEST_F(BuiltInMusic, EveryChannelCarriesNotesAndTheFirstRowSetsABriskSpeed) {
    std::array<bool, hsc::kChannels> sounded{};
    for (std::size_t p = 0; p < 16; ++p)
        for (std::size_t r = 0; r < hsc::kRows; ++r)
            for (std::size_t c = 0; c < hsc::kChannels; ++c) {
                const std::uint8_t note = NoteAt(Module(), p, r, c);
                // 1 to 96 are C-0 to B-7. That leaves out 0 for an empty cell, 7Fh for key off and
                // the cells with bit 7 set, which choose an instrument.
                if (note >= 1 && note <= 96) sounded[c] = true;
            }
    for (std::size_t c = 0; c < hsc::kChannels; ++c) EXPECT_TRUE(sounded[c]) << "channel " << c;

    bool speedSet = false;
    for (std::size_t c = 0; c < hsc::kChannels; ++c) {
        const std::uint8_t effect = Module()[hsc::CellOffset(0, 0, c) + 1];
        if (effect == 0xF1 || effect == 0xF2) speedSet = true;  // speed 2 or 3
    }
    EXPECT_TRUE(speedSet);
}

TEST_F(BuiltInMusic, DumpBuildsBackToTheSameBytes) {
    EXPECT_EQ(BuildOrFail(score::Dump(Module())), Module());
}

// ---- Storage coding -----------------------------------------------------------

std::string OnePatternScore(const std::string& instruments, const std::string& order,
                            const std::string& firstRow) {
    // The caller writes row 0 with its number. Rows 1 to 63 are filled in empty, because Build
    // refuses a pattern with fewer than 64 rows.
    std::string text = instruments + order + "\npattern 0\n" + firstRow + "\n";
    for (int r = 1; r < 64; ++r) {
        text += (r < 10 ? "0" : "") + std::to_string(r);
        for (int c = 0; c < 9; ++c) text += " | ... ..";
        text += "\n";
    }
    return text;
}

TEST(ScoreBuild, StoresInstrumentFieldsInTheRecordCoding) {
    // Key-scale level as dB/octave -> chip bits 7-6 -> stored byte, which
    // the player turns back with b ^ ((b & 40h) << 1).
    struct Case {
        const char* ksl;
        std::uint8_t storedLevel;  // with attenuation 5
    };
    // On the chip 1.5 dB is 80h, 3 dB is 40h and 6 dB is C0h. Bit 6 set in the stored byte flips
    // bit 7 on playing, so 3 dB has to be stored as C0h, with attenuation 5 as C5h, and 6 dB as
    // 40h, giving 45h.
    for (const Case& k : {Case{"0", 0x05}, Case{"1.5", 0x85}, Case{"3", 0xC5}, Case{"6", 0x45}}) {
        const std::string instrument =
            std::string("instrument 3 test\n") +
            "  carrier   mult=1 atten=5 ksl=" + k.ksl +
            " attack=15 decay=2 sustain=4 release=6 wave=2 am sustained\n"
            "  modulator mult=0 atten=63 attack=1 decay=14 sustain=15 release=3 vib ksr wave=3\n"
            "  channel   feedback=6 connection=additive finetune=9\n";
        const Bytes m = BuildOrFail(OnePatternScore(instrument, "order 0 end", "00 | ... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... .."));
        ASSERT_EQ(m.size(), hsc::ModuleBytes(1));
        const Bytes record(m.begin() + 36, m.begin() + 48);
        // The carrier's A1h is am 80h + sustained 20h + mult 1, and the modulator's 50h is vib 40h
        // + ksr 10h + mult 0. The modulator's level is 3Fh, since a missing ksl counts as 0.
        // Feedback 6 * 2 + additive 1 gives 0Dh, and finetune 9 goes to the high digit, 90h.
        EXPECT_EQ(record, (Bytes{0xA1, 0x50, k.storedLevel, 0x3F, 0xF2, 0x1E, 0x46, 0xF3, 0x0D,
                                 0x02, 0x03, 0x90}))
            << "ksl " << k.ksl;
        const std::uint8_t used = k.storedLevel ^ ((k.storedLevel & 0x40) << 1);
        EXPECT_EQ(used & 0x3F, 5);
    }
}

TEST(ScoreBuild, StoresCellsOrderAndTrailingBytes) {
    const std::string instrument =
        "instrument 12\n  raw 01 02 03 04 05 06 07 08 09 0A 0B 0C\n";
    const std::string row0 =
        "00 | C-0 F1 | B-7 .. | C#4 2f | === .. | ins 12 | $61 .. | $9A C3 | ... 05 | A-4 ..";
    // The two order lines join into one list: 0, 83h for jump 3, the raw B5h, FFh for end, then
    // zeros.
    std::string text = OnePatternScore(instrument, "order 0 jump 3\norder $B5 end 0 0", row0);
    text += "trailing 7E\n";
    const Bytes m = BuildOrFail(text);
    ASSERT_EQ(m.size(), hsc::ModuleBytes(1) + 1);
    EXPECT_EQ(m[12 * 12], 0x01);
    EXPECT_EQ(m[12 * 12 + 11], 0x0C);
    EXPECT_EQ(Bytes(m.begin() + hsc::kOrderOffset, m.begin() + hsc::kOrderOffset + 7),
              (Bytes{0x00, 0x83, 0xB5, 0xFF, 0x00, 0x00, 0x00}));
    // A note is octave * 12 + semitone + 1: C-0 is 1, C#4 is 50 = 32h, A-4 is 58 = 3Ah. The cell
    // 'ins 12' becomes 80h 0Ch, and a value after $ is stored as it stands, even where it names no
    // note.
    EXPECT_EQ(Bytes(m.begin() + hsc::kPatternOffset, m.begin() + hsc::kPatternOffset + 18),
              (Bytes{0x01, 0xF1, 0x60, 0x00, 0x32, 0x2F, 0x7F, 0x00, 0x80, 0x0C, 0x61, 0x00, 0x9A,
                     0xC3, 0x00, 0x05, 0x3A, 0x00}));
    EXPECT_EQ(m.back(), 0x7E);
}

// ---- Dump of any module -----------------------------------------------------------

// A module no score of ours would make: a record that only fits the raw
// form, named records with odd key-scale codings, cells that change to an
// empty record, unknown effects, note bytes without names, an order list
// with jumps, odd end marks and patterns the file lacks, 18 patterns and a
// trailing byte.
Bytes OddModule() {
    Bytes m(hsc::ModuleBytes(18) + 1, 0);
    // Named fields cannot give these bytes: finetune fills only the high digit, as 9 gives 90h,
    // while the last byte here is 37h.
    const std::array<std::uint8_t, 12> raw = {0x21, 0x01, 0x40, 0x94, 0xF2, 0xF3,
                                              0x46, 0x35, 0xFA, 0x04, 0x00, 0x37};
    std::copy(raw.begin(), raw.end(), m.begin() + 12 * 40);
    m[12 * 41 + 9] = 0x03;
    m[12 * 41 + 2] = 0xC0;
    m[12 * 41 + 3] = 0x7F;
    m[12 * 127 + 11] = 0xF0;
    // The file has patterns 0 to 17, so 40 and 7Fh name missing ones. 85h and B1h jump to
    // positions 5 and 49, the last one a jump may name, while B5h, FFh and FEh are end marks.
    const std::array<std::uint8_t, 10> order = {0, 17, 0x85, 40, 0xB5, 0x7F, 0xB1, 0xFF, 3, 0xFE};
    std::copy(order.begin(), order.end(), m.begin() + hsc::kOrderOffset);
    // Position 50, the last of the 51 order bytes, lies behind the end marks and must still
    // survive the round trip.
    m[hsc::kOrderOffset + 50] = 2;
    const std::array<std::array<std::uint8_t, 2>, 9> cells = {{
        {0x80, 0x22}, {0x80, 0x9A}, {0xC3, 0x11}, {0x61, 0x00}, {0x7F, 0x77},
        {0x00, 0xE4}, {0x60, 0x4F}, {0x01, 0x00}, {0xFF, 0xFF},
    }};
    for (std::size_t c = 0; c < cells.size(); ++c) {
        m[hsc::CellOffset(17, 63, c)] = cells[c][0];
        m[hsc::CellOffset(17, 63, c) + 1] = cells[c][1];
    }
    m.back() = 0x1A;
    return m;
}

Bytes RandomModule(std::size_t size) {
    // The seed is fixed and mt19937 gives the same sequence on every platform, so a failure can be
    // repeated.
    std::mt19937 random(1996);
    Bytes m(size);
    for (auto& b : m) b = static_cast<std::uint8_t>(random());
    return m;
}

TEST(ScoreDump, BuildsBackToTheSameBytesForAnyModule) {
    // An order list of zeros names pattern 0, which is not there, and has no end mark. Dump's text
    // for it must still build, although Build refuses 'order 0 0' in a hand-written score.
    const Bytes noPatterns(hsc::kPatternOffset, 0);
    const struct {
        const char* name;
        Bytes module;
    } cases[] = {
        {"odd bytes", OddModule()},
        {"random bytes, 50 patterns and a trailing byte", RandomModule(hsc::ModuleBytes(50) + 1)},
        {"random bytes, 3 patterns and a partial fourth", RandomModule(hsc::ModuleBytes(3) + 700)},
        {"no patterns, no end mark", noPatterns},
    };
    for (const auto& c : cases) {
        const std::string text = score::Dump(c.module);
        const score::BuildResult rebuilt = score::Build(text);
        EXPECT_EQ(rebuilt.error, "") << c.name;
        EXPECT_TRUE(rebuilt.module == c.module) << c.name;
    }
}

// ---- Faults -------------------------------------------------------------------------

// Lines: 1-4 instrument 0, 5 order, 6 "pattern 0", 7-70 rows 0-63.
std::vector<std::string> GoodScoreLines() {
    // The edits below address these lines by index, one less than the line number, so a line added
    // or moved here changes the expected positions.
    std::vector<std::string> lines = {
        "instrument 0 lead",
        "  carrier   mult=1 atten=0  attack=15 decay=2 sustain=3 release=6",
        "  modulator mult=1 atten=26 attack=13 decay=3 sustain=5 release=5",
        "  channel   feedback=5 connection=fm",
        "order 0 end ; song",
        "pattern 0",
    };
    for (int r = 0; r < 64; ++r) {
        std::string row = (r < 10 ? "0" : "") + std::to_string(r);
        for (int c = 0; c < 9; ++c) row += " | ... ..";
        lines.push_back(row);
    }
    return lines;
}

constexpr int kRowLine = 7;  // line of row 0

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

TEST(ScoreBuild, GoodScoreBuilds) {
    EXPECT_EQ(BuildOrFail(Join(GoodScoreLines())).size(), hsc::ModuleBytes(1));
}

TEST(ScoreBuild, NamesTheLineTheColumnAndTheFault) {
    using Lines = std::vector<std::string>;
    auto row = [](Lines& l, int r, const std::string& cells) {
        l[kRowLine + r - 1] = (r < 10 ? "0" : "") + std::to_string(r) + " | " + cells;
    };
    const std::string rest = " | ... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... ..";
    const struct {
        const char* name;
        std::function<void(Lines&)> edit;
        std::string error;
    } cases[] = {
        {"unknown note", [&](Lines& l) { row(l, 3, "H-4 .." + rest); }, "10:6: unknown note 'H-4'"},
        {"octave 8", [&](Lines& l) { row(l, 3, "C-8 .." + rest); }, "10:6: unknown note 'C-8'"},
        {"bad hex effect", [&](Lines& l) { row(l, 5, "C-4 G1" + rest); }, "12:10: bad hex byte 'G1'"},
        {"effect of three digits", [&](Lines& l) { row(l, 5, "C-4 F10" + rest); }, "12:10: bad hex byte 'F10'"},
        {"cell without effect", [&](Lines& l) { row(l, 5, "C-4" + rest); }, "12:6: cell of channel 0 needs a note and an effect"},
        {"eight cells", [](Lines& l) { l[kRowLine - 1] = "00 | ... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... .."; }, "7:1: row has 8 cells, needs 9"},
        {"row out of turn", [](Lines& l) { l[kRowLine + 1].replace(0, 2, "03"); }, "9:1: row 3 where row 2 is due"},
        {"63 rows", [](Lines& l) { l.pop_back(); }, "6:1: pattern 0 has 63 rows, needs 64"},
        {"65 rows", [](Lines& l) { l.push_back(l.back()); }, "71:1: pattern 0 already has 64 rows"},
        {"undefined instrument", [&](Lines& l) { row(l, 40, "ins 9 " + rest); }, "47:1: undefined instrument 9"},
        {"instrument 128", [&](Lines& l) { row(l, 40, "ins 128" + rest); }, "47:10: instrument 128 is out of range 0..127"},
        {"unknown field", [](Lines& l) { l[1] += " multi=2"; }, "2:67: unknown carrier field 'multi'"},
        {"missing field", [](Lines& l) { l[2] = "  modulator mult=1 atten=26 decay=3 sustain=5 release=5"; }, "3:3: modulator line lacks 'attack='"},
        {"field twice", [](Lines& l) { l[1] += " decay=4"; }, "2:67: carrier sets 'decay' twice"},
        {"attenuation 64", [](Lines& l) { l[1] += " ksl=3"; l[2].replace(l[2].find("26"), 2, "64"); }, "3:26: atten 64 is out of range 0..63"},
        {"key scale 2", [](Lines& l) { l[1] += " ksl=2"; }, "2:71: ksl must be 0, 1.5, 3 or 6"},
        {"connection", [](Lines& l) { l[3] = "  channel feedback=5 connection=am"; }, "4:33: connection must be fm or additive"},
        {"no channel line", [](Lines& l) { l[3] = "; no channel"; }, "1:1: instrument has no channel line"},
        {"short raw record", [](Lines& l) { l.insert(l.begin(), {"instrument 5", "  raw 01 02 03 04 05 06 07 08 09 0A 0B"}); }, "2:3: raw record needs 12 hex bytes, found 11"},
        {"instrument twice", [](Lines& l) { l.insert(l.begin() + 4, l.begin(), l.begin() + 4); }, "5:12: instrument 0 is defined twice (first on line 1)"},
        {"carrier outside an instrument", [](Lines& l) { l.insert(l.begin() + 5, "carrier mult=1"); }, "6:1: 'carrier' line outside an instrument"},
        {"second carrier", [](Lines& l) { l.insert(l.begin() + 2, l[1]); }, "3:3: second carrier line in one instrument"},
        {"row outside a pattern", [](Lines& l) { l.insert(l.begin(), l.back()); }, "1:1: row outside a pattern"},
        {"unknown keyword", [](Lines& l) { l[4] = "orders 0 end"; }, "5:1: unknown keyword 'orders'"},
        {"order names a missing pattern", [](Lines& l) { l[4] = "order 0 1 end"; }, "5:1: order list names pattern 1, which the score does not define"},
        {"order without end mark", [](Lines& l) { l[4] = "order 0 0"; }, "5:1: order list has no end mark"},
        {"order too long", [](Lines& l) { l[4] = "order"; for (int i = 0; i < 52; ++i) l[4] += " end"; }, "5:211: order list has more than 51 positions"},
        {"jump too far", [](Lines& l) { l[4] = "order 0 jump 50"; }, "5:14: jump position 50 is out of range 0..49"},
        {"no order list", [](Lines& l) { l.erase(l.begin() + 4); }, "69:1: the score has no order list"},
        {"pattern gap", [](Lines& l) { const Lines rows(l.begin() + 6, l.end()); l.push_back("pattern 2"); l.insert(l.end(), rows.begin(), rows.end()); }, "71:1: pattern 1 is missing"},
        {"pattern twice", [](Lines& l) { l.push_back("pattern 0"); }, "71:9: pattern 0 is defined twice (first on line 6)"},
        {"trailing not hex", [](Lines& l) { l.push_back("trailing 1A2"); }, "71:10: bad hex byte '1A2'"},
    };
    for (const auto& c : cases) {
        // Each case edits a fresh copy, so the faults do not add up.
        Lines lines = GoodScoreLines();
        c.edit(lines);
        const score::BuildResult result = score::Build(Join(lines));
        EXPECT_TRUE(result.module.empty()) << c.name;
        const std::string at = std::to_string(result.line) + ":" + std::to_string(result.column) + ": " + result.error;
        // Only the start is compared, so a message may go on after the text given in the case.
        EXPECT_EQ(at.substr(0, c.error.size()), c.error) << c.name << ": " << at;
    }
}

}  // namespace
