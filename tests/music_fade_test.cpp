// The music fade: 63 ticks from FadeMusic to the greatest attenuation, on
// every operator that is heard, the key-scale bits kept.
#include <gtest/gtest.h>

#include "tests/music_fixture.h"

namespace music_test {
namespace {

// What the chip gets for an operator the music set to attenuation a, at
// fade level f.
constexpr std::uint8_t Faded(int a, int f) { return static_cast<std::uint8_t>(63 - (63 - a) * (63 - f) / 63); }

// Channel 0: FM, carrier KSL 3 / attenuation 16 (stored 50h), modulator 5.
// Channel 1: additive, carrier 0, modulator KSL 2 / attenuation 32.
// Channel 2: FM, carrier KSL 1 / attenuation 63.
// Read in place while it plays: it outlives every test.
const Module& FadeModule() {
    static const Module kModule = [] {
        Module m;
        // Byte 2 holds the carrier's level, byte 3 the modulator's, and bit 0 of byte 8 makes the
        // instrument additive. Where bit 6 of a stored level is set, the chip gets bit 7 inverted:
        // 50h arrives as D0h and FFh as 7Fh, while A0h stays A0h.
        m.Instrument(0, {0, 0, 0x50, 0x05, 0, 0, 0, 0, 0x00, 0, 0, 0})
            .Instrument(1, {0, 0, 0x00, 0xA0, 0, 0, 0, 0, 0x01, 0, 0, 0})
            .Instrument(2, {0, 0, 0xFF, 0x11, 0, 0, 0, 0, 0x00, 0, 0, 0});
        return m;
    }();
    return kModule;
}

TEST(MusicFade, ReachesFullAttenuationIn63TicksKeepingKeyScaleBits) {
    Rig rig;
    std::vector<std::array<std::uint8_t, 4>> levels;  // 43h, 40h, 44h, 41h after each tick
    std::vector<platform::MusicState> states;
    std::vector<Writes> log;
    rig.Run([&] {
        platform::StartMusic(FadeModule().Data());
        platform::FadeMusic();
        states.push_back(platform::CurrentMusicState());
        // StartMusic's own level writes are dropped here, so that log[0] holds what tick 1 wrote
        // and nothing else.
        rig.Take();
        for (int k = 1; k <= 70; ++k) {
            rig.WaitTicks(1);
            log.push_back(rig.Take());
            levels.push_back({rig.Reg(0x43), rig.Reg(0x40), rig.Reg(0x44), rig.Reg(0x41)});
            // states has one entry more than levels and log, pushed before the first tick: after
            // tick k the state is states[k], the levels are levels[k - 1].
            states.push_back(platform::CurrentMusicState());
        }
        platform::StopMusic();
    });
    EXPECT_EQ(states[0], platform::MusicState::Playing) << "the fade starts at the next tick";
    for (int k = 1; k <= 70; ++k) {
        // The level stops at 63 while the loop goes on to tick 70. For the carrier at 16, tick 1
        // gives 63 - 47 * 62 / 63 = 17, so D1h; tick 63 gives 63, so FFh.
        const int f = std::min(k, 63);
        const auto& l = levels[k - 1];
        EXPECT_EQ(l[0], 0xC0 | Faded(16, f)) << "tick " << k;
        EXPECT_EQ(l[1], 0x05) << "a modulator of an FM instrument is not heard: left alone";
        EXPECT_EQ(l[2], Faded(0, f)) << "tick " << k;
        EXPECT_EQ(l[3], 0x80 | Faded(32, f)) << "tick " << k;
        EXPECT_EQ(states[k], k < 63 ? platform::MusicState::Fading : platform::MusicState::Faded);
    }
    EXPECT_EQ(levels[61][2], 62) << "one step short at tick 62";
    EXPECT_EQ(levels[62], (std::array<std::uint8_t, 4>{0xFF, 0x05, 0x3F, 0xBF}));
    EXPECT_EQ(Only(log[63], 0x40, 0x55), Writes{}) << "no fade writes once faded";
    // Whole vectors are compared, so the order counts too: channel by channel, the carrier before
    // the additive modulator. Channel 2's carrier is already at 63 and is written again with the
    // same 7Fh.
    EXPECT_EQ(Only(log[0], 0x40, 0x55), (Writes{{0x43, 0xC0 | Faded(16, 1)}, {0x44, Faded(0, 1)},
                                                 {0x41, 0x80 | Faded(32, 1)}, {0x45, 0x7F},
                                                 {0x4B, Faded(0, 1)}, {0x4C, Faded(0, 1)}, {0x4D, Faded(0, 1)},
                                                 {0x53, Faded(0, 1)}, {0x54, Faded(0, 1)}, {0x55, Faded(0, 1)}}))
        << "one fade step: every carrier, and the additive modulator";
}

TEST(MusicFade, InstrumentsLevelsAndNotesStartingDuringTheFadeAreScaled) {
    // A copy, so that the cells added below stay out of the module the other tests share.
    Module module = FadeModule();
    module.Instrument(9, {0, 0, 0x94, 0x68, 0, 0, 0, 0, 0x01, 0, 0, 0})  // additive: 94h, E8h
        .Cell(0, 5, 3, 0x80, 9)        // tick 11: instrument 9 on channel 3
        .Cell(0, 8, 3, Module::Note(4, 0))
        .Cell(0, 10, 0, 0, 0xA2)       // tick 21: channel 0 carrier to 8
        .Cell(0, 12, 1, 0, 0xC5);      // tick 25: channel 1 both to 20
    Rig rig;
    // Indexed by tick, entry 0 left unused. A row lasts two ticks, so row r is played on tick 2r +
    // 1: row 5 on tick 11, row 12 on tick 25.
    std::array<std::uint8_t, 64> car3{}, mod3{}, car0{}, car1{}, mod1{};
    rig.Run([&] {
        platform::StartMusic(module.Data());
        platform::FadeMusic();
        for (int k = 1; k <= 30; ++k) {
            rig.WaitTicks(1);
            car3[k] = rig.Reg(0x4B);
            mod3[k] = rig.Reg(0x48);
            car0[k] = rig.Reg(0x43);
            car1[k] = rig.Reg(0x44);
            mod1[k] = rig.Reg(0x41);
        }
        platform::StopMusic();
    });
    EXPECT_EQ(car3[11], 0x80 | Faded(0x14, 11));
    EXPECT_EQ(mod3[11], 0xC0 | Faded(0x28, 11));
    EXPECT_EQ(car3[17], 0x80 | Faded(0x14, 17)) << "through the note";
    // The new level 8 is scaled by the fade reached so far: 63 - 55 * 42 / 63 = 27, so DBh with
    // the key-scale bits.
    EXPECT_EQ(car0[21], 0xC0 | Faded(8, 21));
    EXPECT_EQ(car1[25], Faded(20, 25));
    EXPECT_EQ(mod1[25], 0x80 | Faded(20, 25));
    EXPECT_EQ(car1[30], Faded(20, 30)) << "the fade goes on from the new level";
}

TEST(MusicFade, RequestInIdleIsClearedByStartMusic) {
    Rig rig;
    platform::MusicState state{};
    std::uint8_t level = 0;
    rig.Run([&] {
        platform::FadeMusic();
        platform::StartMusic(FadeModule().Data());
        // Longer than the 63 ticks of a whole fade: a request that outlived StartMusic would have
        // ended in Faded by now.
        rig.WaitTicks(70);
        state = platform::CurrentMusicState();
        level = rig.Reg(0x43);
        platform::StopMusic();
    });
    EXPECT_EQ(state, platform::MusicState::Playing);
    EXPECT_EQ(level, 0xD0) << "unfaded";
}

TEST(MusicFade, NewStartBringsTheLevelBackToZero) {
    Rig rig;
    std::uint8_t level = 0;
    rig.Run([&] {
        platform::StartMusic(FadeModule().Data());
        platform::FadeMusic();
        rig.WaitTicks(10);
        platform::StopMusic();
        platform::StartMusic(FadeModule().Data());
        // As many ticks as before the stop. A fade level kept at 10 would show as D8h or more, not
        // D0h.
        rig.WaitTicks(10);
        level = rig.Reg(0x43);
        platform::StopMusic();
    });
    EXPECT_EQ(level, 0xD0);
}

TEST(MusicFade, RhythmModeDrumsOnModulatorsAreFadedToo) {
    Module module = FadeModule();
    // The modulator's own level is 16, so a fade that passed it over would leave 10h in the
    // register. Effect 05h on channel 0 turns rhythm mode on in the row that plays the drum.
    module.Instrument(7, {0, 0, 0x00, 0x10, 0, 0, 0, 0, 0x00, 0, 0, 0})  // FM: hi-hat on the modulator
        .Cell(0, 0, 0, 0, 0x05)
        .Cell(0, 0, 7, Module::Note(3, 0));
    Rig rig;
    std::uint8_t hiHat = 0;
    rig.Run([&] {
        platform::StartMusic(module.Data());
        platform::FadeMusic();
        rig.WaitTicks(63);
        hiHat = rig.Reg(0x40 + Mod(7));
        platform::StopMusic();
    });
    EXPECT_EQ(hiHat, 63);
}

}  // namespace
}  // namespace music_test
