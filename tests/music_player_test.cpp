// The player against hand-made modules: the OPL2 writes of each effect of
// the module format, tick by tick.
#include <gtest/gtest.h>

#include "tests/music_fixture.h"

namespace music_test {
namespace {

// Plays small hand-made modules through the player and checks the register writes it sends to the
// OPL2. A test builds a module cell by cell, runs it on a rig up to a given tick and indexes the
// resulting log: entry 0 holds the setup, and the rows follow from tick 1 on. The order of the
// writes is compared as well as the values. The flow tests mark each pattern with its own note and
// read the song path back from the pitches.
constexpr std::uint8_t kEnd = 0xFF;

// Ticks that play rows at the starting speed 2: row r at tick 2r + 1.
constexpr int RowTick(int row) { return 2 * row + 1; }

TEST(MusicStart, WritesSetupThenEachChannelsInstrumentInTheFormatsOrder) {
    Module module;
    // Instrument c goes to channel c at the start. In bytes 0, 1 and 4 to 7 the high digit is the
    // channel and the low digit the byte's place, so a swap shows: on channel 2, byte 5 is 25h and
    // must reach 60h + Mod(2). Bytes 2 and 3 have bit 6 clear and pass the key-scale correction
    // unchanged.
    for (int c = 0; c < 9; ++c) {
        const auto b = static_cast<std::uint8_t>(0x10 * c);
        module.Instrument(c, {static_cast<std::uint8_t>(b | 0), static_cast<std::uint8_t>(b | 1), 0x12, 0x23,
                              static_cast<std::uint8_t>(b | 4), static_cast<std::uint8_t>(b | 5),
                              static_cast<std::uint8_t>(b | 6), static_cast<std::uint8_t>(b | 7),
                              static_cast<std::uint8_t>(c), 0x01, 0x02, 0xB0});
    }
    Writes expected = {{0x01, 0x20}, {0x08, 0x80}, {0xBD, 0x00}};
    for (int c = 0; c < 9; ++c) {
        const auto b = static_cast<std::uint8_t>(0x10 * c);
        const auto ch = static_cast<std::uint8_t>(c);
        const Writes channel = {
            {static_cast<std::uint8_t>(0xB0 + ch), 0x00},           {static_cast<std::uint8_t>(0xC0 + ch), ch},
            {static_cast<std::uint8_t>(0x20 + Car(c)), b},          {static_cast<std::uint8_t>(0x20 + Mod(c)), static_cast<std::uint8_t>(b | 1)},
            {static_cast<std::uint8_t>(0x60 + Car(c)), static_cast<std::uint8_t>(b | 4)},
            {static_cast<std::uint8_t>(0x60 + Mod(c)), static_cast<std::uint8_t>(b | 5)},
            {static_cast<std::uint8_t>(0x80 + Car(c)), static_cast<std::uint8_t>(b | 6)},
            {static_cast<std::uint8_t>(0x80 + Mod(c)), static_cast<std::uint8_t>(b | 7)},
            {static_cast<std::uint8_t>(0xE0 + Car(c)), 0x01},       {static_cast<std::uint8_t>(0xE0 + Mod(c)), 0x02},
            {static_cast<std::uint8_t>(0x40 + Car(c)), 0x12},       {static_cast<std::uint8_t>(0x40 + Mod(c)), 0x23},
        };
        expected.insert(expected.end(), channel.begin(), channel.end());
    }
    Rig rig;
    const auto log = rig.Play(module, 2);
    EXPECT_EQ(AfterSilence(log[0]), expected);
    EXPECT_TRUE(log[1].empty()) << "an empty row writes nothing";
}

// Bytes 2 and 3: bit 6 set flips bit 7 (KSL stored swapped); bits 0-5 as they are.
TEST(MusicStart, LevelBytesHaveTheirKeyScaleBitsCorrected) {
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {
        {0x00, 0x00}, {0x40, 0xC0}, {0x80, 0x80}, {0xC0, 0x40}, {0x7F, 0xFF}, {0x3F, 0x3F}, {0xD5, 0x55}};
    for (const auto& [stored, used] : cases) {
        Module module;
        module.Instrument(0, {0, 0, stored, stored, 0, 0, 0, 0, 0, 0, 0, 0});
        Rig rig;
        const Writes start = AfterSilence(rig.Play(module, 0)[0]);
        EXPECT_EQ(OnlyRegs(start, {0x40, 0x43}), (Writes{{0x43, used}, {0x40, used}})) << int(stored);
    }
}

struct NoteCase {
    int octave, semitone;
    std::uint8_t fineTuneByte;
    std::uint8_t a0, b0;
};

TEST(MusicNotes, KeyOnWritesFrequencyWithFineTuneFromTheHighNibble) {
    const NoteCase cases[] = {
        {4, 0, 0x00, 0x6B, 0x31},   // C-4: 363 = 16Bh
        {7, 11, 0xF0, 0xBD, 0x3E},  // B-7: 686 + 15 = 2BDh
        {0, 1, 0x0F, 0x81, 0x21},   // C#-0: 385, low nibble not used
        {2, 9, 0x5A, 0x68, 0x2A},   // 611 + 5 = 268h
    };
    for (const NoteCase& n : cases) {
        Module module;
        module.Instrument(0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, n.fineTuneByte});
        module.Cell(0, 0, 0, Module::Note(n.octave, n.semitone));
        Rig rig;
        // B0h is cleared first because the chip starts a note when the key bit goes from 0 to 1.
        // The low byte goes out before the keyed B0h, so the note starts at its pitch. B0h packs
        // the key bit, the octave times 4 and the top two frequency bits: B-7 is 20h + 1Ch + 2 =
        // 3Eh.
        EXPECT_EQ(rig.Play(module, 1)[1], (Writes{{0xB0, 0x00}, {0xA0, n.a0}, {0xB0, n.b0}}))
            << n.octave << ":" << n.semitone;
    }
}

TEST(MusicNotes, KeyOffClearsOnlyTheKeyBit) {
    Module module;
    module.Cell(0, 0, 2, Module::Note(4, 0))  // B2 = 31h
        .Cell(0, 1, 2, 0x7F)                  // the stored key-off note
        .Cell(0, 2, 2, Module::Note(5, 2))    // D-5: 198h, B2 = 35h
        .Cell(0, 3, 2, Module::Note(8, 0));   // octave 8: key off too
    Rig rig;
    const auto log = rig.Play(module, RowTick(3));
    // 31h without 20h is 11h: octave and high frequency bits stay, so the release fades out at the
    // note's pitch.
    EXPECT_EQ(log[RowTick(1)], (Writes{{0xB2, 0x11}}));
    EXPECT_EQ(log[RowTick(2)], (Writes{{0xB2, 0x00}, {0xA2, 0x98}, {0xB2, 0x35}}));
    EXPECT_EQ(log[RowTick(3)], (Writes{{0xB2, 0x15}}));
}

TEST(MusicNotes, SlidesMoveTheFrequencyAtOnceWithoutANoteAndOffsetTheNextNoteWithOne) {
    Module module;
    module.Cell(0, 0, 0, Module::Note(4, 0))        // 363 = 16Bh
        .Cell(0, 1, 0, 0, 0x13)                     // up 3: 16Eh
        .Cell(0, 2, 0, 0, 0x25)                     // down 5: 169h
        .Cell(0, 3, 0, Module::Note(4, 2), 0x12)    // D-4 with slide up 2: 408 + 2
        .Cell(0, 4, 0, Module::Note(4, 4))          // E-4: 458, the offset was reset
        .Cell(0, 5, 0, Module::Note(4, 6))          // F#-4: 514 = 202h
        .Cell(0, 6, 0, 0, 0x23);                    // down 3: 1FFh, B0 bits 0-1 follow
    Rig rig;
    const auto log = rig.Play(module, RowTick(6));
    EXPECT_EQ(log[RowTick(1)], (Writes{{0xA0, 0x6E}, {0xB0, 0x31}}));
    EXPECT_EQ(log[RowTick(2)], (Writes{{0xA0, 0x69}, {0xB0, 0x31}}));
    // Rows 1 and 2 have slid by 3 - 5 = -2, yet D-4 gets 408 + 2 = 410 = 19Ah: a note starts from
    // its own frequency and takes just the slide of its own row.
    EXPECT_EQ(log[RowTick(3)], (Writes{{0xB0, 0x00}, {0xA0, 0x9A}, {0xB0, 0x31}}));
    EXPECT_EQ(log[RowTick(4)], (Writes{{0xB0, 0x00}, {0xA0, 0xCA}, {0xB0, 0x31}}));
    EXPECT_EQ(log[RowTick(5)], (Writes{{0xB0, 0x00}, {0xA0, 0x02}, {0xB0, 0x32}}));
    EXPECT_EQ(log[RowTick(6)], (Writes{{0xA0, 0xFF}, {0xB0, 0x31}}));
}

TEST(MusicNotes, SlideAfterKeyOffKeepsTheChannelKeyedOff) {
    Module module;
    module.Cell(0, 0, 1, Module::Note(3, 0)).Cell(0, 1, 1, 0x7F).Cell(0, 2, 1, 0, 0x11);
    Rig rig;
    const auto log = rig.Play(module, RowTick(2));
    EXPECT_EQ(log[RowTick(2)], (Writes{{0xA1, 0x6C}, {0xB1, 0x0D}}));
}

TEST(MusicEffects, FeedbackKeepsTheInstrumentsConnection) {
    Module module;
    module.Instrument(0, {0, 0, 0, 0, 0, 0, 0, 0, 0x0B, 0, 0, 0})  // feedback 5, additive
        .Instrument(1, {0, 0, 0, 0, 0, 0, 0, 0, 0x0E, 0, 0, 0})   // feedback 7, FM
        .Cell(0, 0, 0, 0, 0x63)
        .Cell(0, 0, 1, 0, 0x6F);
    Rig rig;
    // The digit is shifted up by one and the instrument's connection bit kept: 3 * 2 + 1 = 7.
    // Digit F gives 1Eh, so it is not cut to the chip's three feedback bits.
    EXPECT_EQ(rig.Play(module, 1)[1], (Writes{{0xC0, 0x07}, {0xC1, 0x1E}}));
}

TEST(MusicEffects, LevelEffectsSetAttenuationKeepingTheInstrumentsKeyScaleBits) {
    Module module;
    module.Instrument(0, {0, 0, 0x45, 0x8A, 0, 0, 0, 0, 0x00, 0, 0, 0})  // FM; KSL C0h / 80h
        .Instrument(1, {0, 0, 0x05, 0x4A, 0, 0, 0, 0, 0x01, 0, 0, 0})    // additive; KSL 00h / C0h
        .Cell(0, 0, 0, 0, 0xA7)
        .Cell(0, 1, 0, 0, 0xB9)
        .Cell(0, 2, 0, 0, 0xC3)
        .Cell(0, 3, 1, 0, 0xC3);
    Rig rig;
    const auto log = rig.Play(module, RowTick(3));
    // The digit times 4 is the attenuation, and the key-scale bits come from the corrected
    // instrument byte: 45h is used as C5h, so A7h gives C0h + 1Ch = DCh.
    EXPECT_EQ(log[RowTick(0)], (Writes{{0x43, 0xDC}}));
    EXPECT_EQ(log[RowTick(1)], (Writes{{0x40, 0xA4}}));
    // Effect C sets the level of what is heard: the carrier alone in FM, where the modulator
    // shapes the tone, and both operators when they are added.
    EXPECT_EQ(log[RowTick(2)], (Writes{{0x43, 0xCC}}));
    EXPECT_EQ(log[RowTick(3)], (Writes{{0x44, 0x0C}, {0x41, 0xCC}}));
}

TEST(MusicEffects, UnusedAndPercussionEffectsWriteNothing) {
    const std::uint8_t effects[] = {0x00, 0x02, 0x04, 0x07, 0x0F, 0x35, 0x4F, 0x52, 0x71, 0x8F, 0x93, 0xE4};
    for (std::uint8_t effect : effects) {
        Module module;
        module.Cell(0, 0, 3, 0, effect);
        Rig rig;
        const auto log = rig.Play(module, RowTick(1));
        EXPECT_TRUE(log[1].empty() && log[2].empty() && log[3].empty()) << int(effect);
    }
}

TEST(MusicEffects, InstrumentCellSetsTheInstrumentAndNothingElse) {
    Module module;
    // Bit 7 of the note byte makes the cell an instrument change and its effect byte the number:
    // 85h selects 5 with the top bit dropped, and is not carried out as an effect.
    module.Instrument(5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 0x70})
        .Cell(0, 0, 4, 0x80 | 0x01, 0x85)  // instrument 5; the note's low bits are not a note
        .Cell(0, 1, 4, Module::Note(4, 0));
    Rig rig;
    const auto log = rig.Play(module, RowTick(1));
    EXPECT_EQ(log[1], (Writes{{0xB4, 0}, {0xC4, 9}, {0x2C, 1}, {0x29, 2}, {0x6C, 5}, {0x69, 6}, {0x8C, 7},
                              {0x89, 8}, {0xEC, 1}, {0xE9, 2}, {0x4C, 3}, {0x49, 4}}));
    EXPECT_EQ(log[RowTick(1)], (Writes{{0xB4, 0}, {0xA4, 0x72}, {0xB4, 0x31}})) << "fine tune 7 of instrument 5";
}

TEST(MusicNotes, SlideAndKeyOffAfterAnInstrumentChangeRewriteTheLastNotesKeyAndBlock) {
    Module module;
    module.Cell(0, 0, 3, Module::Note(4, 0))   // C-4: 16Bh, B3 = 31h
        .Cell(0, 1, 3, 0x80, 0x02)             // instrument 2: B3 := 0 on the chip only
        .Cell(0, 2, 3, 0, 0x12)                // up 2: 16Dh, key and block of the C-4
        .Cell(0, 3, 3, 0x80, 0x01)             // instrument 1
        .Cell(0, 4, 3, 0x7F);                  // key off: the C-4's block without the key bit
    Rig rig;
    const auto log = rig.Play(module, RowTick(4));
    EXPECT_EQ(log[RowTick(1)].front(), (W{0xB3, 0x00}));
    // The player's own copy of B3h outlives the instrument change, so the slide writes 31h, which
    // keys the note on again, and the later key off gives 31h - 20h = 11h.
    EXPECT_EQ(log[RowTick(2)], (Writes{{0xA3, 0x6D}, {0xB3, 0x31}}));
    EXPECT_EQ(log[RowTick(3)].front(), (W{0xB3, 0x00}));
    EXPECT_EQ(log[RowTick(4)], (Writes{{0xB3, 0x11}}));
}

// Rows of channel 0 tell which pattern played: C-4 in pattern 0, D-4 in 1,
// E-4 in 2, F-4 in 3 (A0h values 6Bh, 98h, CAh, E5h).
Module Marked(int patterns) {
    // At most 4 patterns: the note list below has no fifth entry.
    Module module(patterns);
    for (int p = 0; p < patterns; ++p) module.Cell(p, 0, 0, Module::Note(4, std::array{0, 2, 4, 5}[p]));
    return module;
}

// F-numbers (low bytes) of channel 0 played from tick 1 on.
std::vector<std::uint8_t> NotesPlayed(const std::vector<Writes>& log) {
    std::vector<std::uint8_t> notes;
    // Tick 0 is left out because it holds the setup, so callers with a single tick put an empty
    // one before it. A slide would also count as a note, as it writes A0h too.
    for (std::size_t k = 1; k < log.size(); ++k) {
        for (W w : log[k]) {
            if (w.reg == 0xA0) notes.push_back(w.value);
        }
    }
    return notes;
}

TEST(MusicFlow, PatternBreakGoesOnAtTheNextPositionRowZero) {
    Module module = Marked(2);
    module.Order({0, 1, kEnd}).Cell(0, 0, 1, 0, 0x01);
    Rig rig;
    const auto log = rig.Play(module, RowTick(1));
    EXPECT_EQ(log[RowTick(1)], (Writes{{0xB0, 0}, {0xA0, 0x98}, {0xB0, 0x31}}));
}

TEST(MusicFlow, PositionJumpGoesOnOnePositionFurther) {
    Module module = Marked(3);
    module.Order({0, 1, 2, kEnd}).Cell(0, 0, 5, 0, 0xD1);
    Rig rig;
    EXPECT_EQ(NotesPlayed(rig.Play(module, RowTick(1))), (std::vector<std::uint8_t>{0x6B, 0xCA}));
}

TEST(MusicFlow, SpeedSetsTheTicksUntilTheNextRow) {
    for (int x : {0, 4, 15}) {
        Module module;
        module.Cell(0, 0, 0, Module::Note(4, 0), static_cast<std::uint8_t>(0xF0 | x))
            .Cell(0, 1, 0, Module::Note(4, 2));
        Rig rig;
        // Effect F with digit x sets x + 1 ticks per row, so row 1 falls on tick x + 2: tick 2 for
        // x = 0, where the loop below has nothing to check, and tick 17 for x = 15.
        const auto log = rig.Play(module, 1 + x + 1);
        for (int k = 2; k <= 1 + x; ++k) EXPECT_TRUE(log[k].empty()) << "speed " << x + 1 << " tick " << k;
        EXPECT_EQ(NotesPlayed({{}, log[2 + x]}), (std::vector<std::uint8_t>{0x98})) << "speed " << x + 1;
    }
}

TEST(MusicFlow, LastRowLeadsToTheNextPosition) {
    Module module = Marked(2);
    module.Order({1, 0, kEnd}).Cell(0, 0, 1, 0, 0xF0);  // speed 1 from row 0 of pattern 0
    module.Cell(1, 0, 1, 0, 0xF0);
    Rig rig;
    // At one tick per row, row r plays at tick r + 1: row 63 at tick 64 and row 0 of the next
    // position at tick 65.
    const auto log = rig.Play(module, 65);
    EXPECT_EQ(NotesPlayed(log), (std::vector<std::uint8_t>{0x98, 0x6B}));
    EXPECT_EQ(NotesPlayed({{}, log[65]}), (std::vector<std::uint8_t>{0x6B})) << "row 0 of position 1 at tick 65";
}

TEST(MusicFlow, OrderJumpsAndTheEndMarkChooseThePositions) {
    Module module = Marked(4);
    for (int p = 0; p < 4; ++p) module.Cell(p, 0, 1, 0, 0x01);
    // B2h would be a jump to position 50, beyond the last one, 49, so it counts as an end mark
    // like FFh. Each pattern breaks on row 0, so a position takes just one row, which makes five
    // notes by tick 9.
    module.Order({0, 0x83, 1, 3, 0xB2});  // 0, jump to 3, end mark: back to 0
    Rig rig;
    EXPECT_EQ(NotesPlayed(rig.Play(module, RowTick(4))),
              (std::vector<std::uint8_t>{0x6B, 0xE5, 0x6B, 0xE5, 0x6B}));
}

TEST(MusicFlow, PositionsPast49WrapToZero) {
    Module module = Marked(3);
    for (int p = 0; p < 3; ++p) module.Cell(p, 0, 1, 0, 0x01);
    module.Order({0, 0x80 | 49});  // jump to the last position
    for (int i = 2; i < 49; ++i) module.OrderAt(i, 0);
    module.OrderAt(49, 1).OrderAt(50, 2);  // position 50 is never played
    Rig rig;
    EXPECT_EQ(NotesPlayed(rig.Play(module, RowTick(3))), (std::vector<std::uint8_t>{0x6B, 0x98, 0x6B, 0x98}));
}

TEST(MusicEffects, FadeInCountsDownOneStepPerRow) {
    Module module;
    module.Instrument(0, {0, 0, 0x85, 0x4A, 0, 0, 0, 0, 0x00, 0, 0, 0})  // FM: KSL 80h, modulator byte CAh
        .Instrument(1, {0, 0, 0x05, 0x4A, 0, 0, 0, 0, 0x01, 0, 0, 0})    // additive: KSL 00h / C0h
        .Cell(0, 0, 0, 0, 0x03)
        .Cell(0, 0, 2, 0, 0xF0);  // speed 1: a row every tick
    Rig rig;
    const auto log = rig.Play(module, 33);
    for (int row = 0; row <= 30; ++row) {
        // The level is twice a counter that starts at 31: 62 on row 0 down to 2 on row 30. The
        // additive channel fades both operators. On the FM channel only the carrier fades, and the
        // modulator gets its plain instrument level, 4Ah corrected to CAh.
        const auto level = static_cast<std::uint8_t>(2 * (31 - row));
        const Writes channels01 = OnlyRegs(log[row + 1], {0x40, 0x41, 0x43, 0x44});
        EXPECT_EQ(channels01, (Writes{{0x43, static_cast<std::uint8_t>(0x80 | level)},
                                      {0x40, 0xCA},
                                      {0x44, level},
                                      {0x41, static_cast<std::uint8_t>(0xC0 | level)}}))
            << "row " << row;
        EXPECT_EQ(log[row + 1].size(), 18u) << "every channel, carrier and modulator";
    }
    EXPECT_TRUE(log[32].empty()) << "the counter reached 0";
}

TEST(MusicEffects, RhythmModeStrikesDrumsThroughBD) {
    Module module;
    module.Cell(0, 0, 0, 0, 0x05)
        .Cell(0, 0, 6, Module::Note(3, 0))
        .Cell(0, 0, 7, Module::Note(3, 2))
        .Cell(0, 0, 8, Module::Note(3, 4))
        .Cell(0, 1, 1, Module::Note(4, 0))
        .Cell(0, 1, 6, Module::Note(3, 0))
        .Cell(0, 2, 0, 0, 0x06)
        .Cell(0, 2, 6, Module::Note(3, 0));
    Rig rig;
    const auto log = rig.Play(module, RowTick(2));
    // In rhythm mode channels 6 to 8 get their pitch without the key bit and are struck through
    // BDh, where 20h is the mode and 10h, 01h and 02h are their drums. A drum's bit is written off
    // and then on, since the chip strikes on the change. The first BDh write is still 00h because
    // effect 05h itself writes nothing.
    EXPECT_EQ(log[RowTick(0)], (Writes{{0xB6, 0}, {0xA6, 0x6B}, {0xB6, 0x0D}, {0xBD, 0x00}, {0xBD, 0x30},
                                       {0xB7, 0}, {0xA7, 0x98}, {0xB7, 0x0D}, {0xBD, 0x30}, {0xBD, 0x31},
                                       {0xB8, 0}, {0xA8, 0xCA}, {0xB8, 0x0D}, {0xBD, 0x31}, {0xBD, 0x33}}));
    // A repeated strike on channel 6 drops 10h, from 33h to 23h, and sets it again, while the bits
    // of the other drums stay. The note on channel 1 keys as usual and then writes the unchanged
    // BDh once more.
    EXPECT_EQ(log[RowTick(1)], (Writes{{0xB1, 0}, {0xA1, 0x6B}, {0xB1, 0x31}, {0xBD, 0x33},
                                       {0xB6, 0}, {0xA6, 0x6B}, {0xB6, 0x0D}, {0xBD, 0x23}, {0xBD, 0x33}}));
    EXPECT_EQ(log[RowTick(2)], (Writes{{0xB6, 0}, {0xA6, 0x6B}, {0xB6, 0x2D}})) << "melodic again";
}

}  // namespace
}  // namespace music_test
