// The music component's operations: vector 1Ch, states, start and stop
// writes, the chip waits, and the banner switch.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "tests/music_fixture.h"

namespace music_test {
namespace {

// Read in place while it plays: it outlives every test.
const Module& OneNote() {
    // Built on the first call and kept until the program ends, so every test passes the same
    // address to StartMusic.
    static const Module kModule = [] {
        Module m;
        m.Instrument(0, {0x21, 0x31, 0x10, 0x08, 0xF5, 0xF4, 0x33, 0x24, 0x06, 0, 0, 0})
            .Cell(0, 0, 0, Module::Note(4, 0));
        return m;
    }();
    return kModule;
}

// Stops twice without a start: the vector must not be replaced by a saved value that was never
// set, and the chip must get no writes.
TEST(MusicComponent, StopWhenIdleDoesNothing) {
    Rig rig;
    // Filled in inside Run and compared after it, as in the other tests here.
    hw::FarPtr before, after;
    rig.Run([&] {
        before = hw::GetVector(kTimerTick);
        platform::StopMusic();
        platform::StopMusic();
        after = hw::GetVector(kTimerTick);
    });
    EXPECT_EQ(before, after);
    EXPECT_TRUE(rig.Take().empty());
    EXPECT_EQ(platform::CurrentMusicState(), platform::MusicState::Idle);
}

// A tick handler of the program that ran before the music.
struct PreviousHandler {
    // An address for the simulated handler; the test installs code there that only counts its
    // calls.
    static constexpr sim::FarPtr kAddress{0x0040, 0x1234};
    int calls = 0;
};

TEST(MusicComponent, TakesOverTheTickWithoutChainingAndGivesItBack) {
    Rig rig;
    PreviousHandler previous;
    rig.machine.InstallCode(PreviousHandler::kAddress, [&](sim::InterruptFrame&) { ++previous.calls; });
    // hw::FarPtr takes the offset first and then the segment, so the simulator's address is copied
    // field by field.
    const hw::FarPtr previousEntry{PreviousHandler::kAddress.offset, PreviousHandler::kAddress.segment};
    hw::FarPtr playing, stopped;
    int callsBefore = 0, callsWhilePlaying = 0, writesAfterStop = 0;
    bool silent = false;
    rig.Run([&] {
        // The handler must be in the vector before the music starts, because that is the entry
        // StopMusic has to put back.
        hw::SetVector(kTimerTick, previousEntry);
        rig.WaitTicks(3);
        callsBefore = previous.calls;
        platform::StartMusic(OneNote().Data());
        playing = hw::GetVector(kTimerTick);
        rig.WaitTicks(20);
        // Only the calls during the 20 ticks of music count; the three from before the start are
        // subtracted.
        callsWhilePlaying = previous.calls - callsBefore;
        platform::StopMusic();
        stopped = hw::GetVector(kTimerTick);
        silent = rig.machine.Opl().Silent();
        // Drops the writes made up to and including the stop, so that the next Take counts only
        // those of the five ticks after it.
        rig.Take();
        rig.WaitTicks(5);
        writesAfterStop = static_cast<int>(rig.Take().size());
    });
    EXPECT_EQ(callsBefore, 3);
    EXPECT_NE(playing, previousEntry);
    EXPECT_EQ(callsWhilePlaying, 0) << "chaining 0: the previous handler is not called";
    EXPECT_EQ(stopped, previousEntry);
    EXPECT_EQ(previous.calls, 3 + 5) << "the previous handler runs again after the stop";
    EXPECT_EQ(writesAfterStop, 0);
    EXPECT_TRUE(silent);
}

// FadeMusic only asks for the fade: the state is still Playing right after the call and turns to
// Fading at the next tick. It is still Fading after 1 + 61 = 62 ticks and Faded after the 63rd.
// Twenty more ticks change nothing; only StopMusic leads back to Idle.
TEST(MusicComponent, StatesFollowStartFadeAndStop) {
    Rig rig;
    using S = platform::MusicState;
    std::vector<S> seen;
    rig.Run([&] {
        seen.push_back(platform::CurrentMusicState());
        platform::StartMusic(OneNote().Data());
        seen.push_back(platform::CurrentMusicState());
        rig.WaitTicks(5);
        platform::FadeMusic();
        seen.push_back(platform::CurrentMusicState());
        rig.WaitTicks(1);
        seen.push_back(platform::CurrentMusicState());
        rig.WaitTicks(61);
        seen.push_back(platform::CurrentMusicState());
        rig.WaitTicks(1);
        seen.push_back(platform::CurrentMusicState());
        rig.WaitTicks(20);
        seen.push_back(platform::CurrentMusicState());
        platform::StopMusic();
        seen.push_back(platform::CurrentMusicState());
    });
    EXPECT_EQ(seen, (std::vector<S>{S::Idle, S::Playing, S::Playing, S::Fading, S::Fading, S::Faded, S::Faded,
                                    S::Idle}));
}

TEST(MusicComponent, StopSilencesEveryChannelAfterGivingTheVectorBack) {
    Rig rig;
    Writes stop;
    rig.Run([&] {
        platform::StartMusic(OneNote().Data());
        rig.WaitTicks(2);
        // Discards the writes of the start and the first two ticks, so `stop` holds those of
        // StopMusic alone.
        rig.Take();
        platform::StopMusic();
        stop = rig.Take();
    });
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(rig.Reg(static_cast<std::uint8_t>(0xB0 + c)), 0) << "key off, channel " << c;
        EXPECT_EQ(rig.Reg(static_cast<std::uint8_t>(0xA0 + c)), 0) << "frequency, channel " << c;
        // Each channel has two operators, modulator and carrier, and both must be silenced.
        for (std::uint8_t op : {Mod(c), Car(c)}) {
            EXPECT_EQ(rig.Reg(static_cast<std::uint8_t>(0x40 + op)), 0x3F) << "greatest attenuation";
            // The release rate is the low half of this register; the mask leaves the sustain level
            // in the high half unchecked.
            EXPECT_EQ(rig.Reg(static_cast<std::uint8_t>(0x80 + op)) & 0x0F, 0x0F) << "fastest release";
            EXPECT_EQ(rig.Reg(static_cast<std::uint8_t>(0x20 + op)), 0);
            EXPECT_EQ(rig.Reg(static_cast<std::uint8_t>(0x60 + op)), 0);
            EXPECT_EQ(rig.Reg(static_cast<std::uint8_t>(0xE0 + op)), 0);
        }
    }
    EXPECT_EQ(rig.Reg(0xBD), 0);
    // The start silences the chip as well, so the register values alone would not show that the
    // stop wrote anything.
    EXPECT_FALSE(stop.empty());
}

TEST(MusicComponent, StartSilencesFirstAndWaitsAfterEveryWrite) {
    Rig rig;
    std::vector<sim::Opl2::Write> log;
    rig.Run([&] {
        platform::StartMusic(OneNote().Data());
        // The log is copied before StopMusic, whose own key-offs would otherwise be mixed in with
        // those of the start.
        log = rig.machine.Opl().Log();
        platform::StopMusic();
    });
    // Becomes the index of the first write to register 01h, where the start writes proper begin;
    // everything before it is the silencing.
    std::size_t setup = 0;
    while (setup < log.size() && log[setup].reg != 0x01) ++setup;
    ASSERT_LT(setup, log.size());
    int keyOffs = 0;
    for (std::size_t i = 0; i < setup; ++i) {
        // Registers B0h to B8h hold the key-on bits of the nine channels. The condition counts as
        // 1 or 0, so a total of 9 fits one key-off each.
        keyOffs += log[i].reg >= 0xB0 && log[i].reg <= 0xB8 && log[i].value == 0;
    }
    EXPECT_EQ(keyOffs, 9) << "every channel keyed off before the start writes";
    // Index write, 6 reads of 388h, data write, 35 reads: 43 port accesses a register.
    for (std::size_t i = 1; i < log.size(); ++i) {
        // The gap between two writes is 1 + 6 + 1 + 35 = 43 accesses. One wait read more or less
        // anywhere in the start fails here, and the assertion stops at the first such write.
        ASSERT_EQ(log[i].time - log[i - 1].time, 43 * sim::Machine::kPortAccessTime) << "write " << i;
    }
}

TEST(MusicComponent, StartWhilePlayingRestartsAndStillRestoresTheFirstVector) {
    Rig rig;
    hw::FarPtr original, restored;
    std::size_t rowWrites = 0;
    rig.Run([&] {
        original = hw::GetVector(kTimerTick);
        platform::StartMusic(OneNote().Data());
        rig.WaitTicks(4);
        // Started again without a stop, while the vector already points to the music's own
        // handler. If that were saved as the previous one, the stop would restore it instead of
        // the original.
        platform::StartMusic(OneNote().Data());
        // Clears the writes of both starts and the four ticks, leaving only the next tick's to be
        // counted.
        rig.Take();
        rig.WaitTicks(1);
        rowWrites = rig.Take().size();
        platform::StopMusic();
        restored = hw::GetVector(kTimerTick);
    });
    EXPECT_EQ(rowWrites, 3u) << "row 0 again at the first tick";
    EXPECT_EQ(restored, original);
    EXPECT_EQ(platform::CurrentMusicState(), platform::MusicState::Idle);
}

TEST(MusicComponent, FreeMusicTouchesNothing) {
    Rig rig;
    rig.Run([&] { platform::FreeMusic(); });
    EXPECT_TRUE(rig.Take().empty());
}

// ---- Banner switch ----------------------------------------------------------

struct BannerCase {
    // The command tail the rig is started with.
    const char* tail;
    bool banner;
};

TEST(MusicStartup, BannerOnlyWhenTheLastWordIsExactlyTheSwitch) {
    // Blanks, tabs, the carriage return and other control characters such as 01h end a word, so
    // they may follow the switch. "/# more" fails because its last word is "more", and "/#/#"
    // because it is one longer word.
    const BannerCase cases[] = {
        {"", false},           {"   \r", false},      {"/#", true},          {" /#\r", true},
        {"a b /#", true},      {"x\t/#  \r", true},   {"/#x", false},        {"x/#", false},
        {"/# more", false},    {"/#\x01", true},      {"/ #", false},        {"/#/#", false},
    };
    for (const BannerCase& c : cases) {
        Rig rig(c.tail);
        std::vector<std::uint8_t> before, after;
        int column = -1, row = -1, columnAfter = -1, rowAfter = -1;
        rig.Run([&] {
            // The console starts first, and the screen and cursor are recorded after it, so any
            // difference later comes from MusicStartup.
            platform::ConsoleStartup();
            before.assign(rig.machine.TextMemory().begin(), rig.machine.TextMemory().end());
            column = rig.machine.CursorColumn();
            row = rig.machine.CursorRow();
            platform::MusicStartup();
            after.assign(rig.machine.TextMemory().begin(), rig.machine.TextMemory().end());
            columnAfter = rig.machine.CursorColumn();
            rowAfter = rig.machine.CursorRow();
        });
        if (!c.banner) {
            // Compares the whole text memory, attributes as well as characters.
            EXPECT_EQ(before, after) << "'" << c.tail << "'";
            EXPECT_EQ(columnAfter, column);
            continue;
        }
        std::string line;
        // Each screen cell takes two bytes, the character first and then its attribute, hence the
        // factor 2: row 1, column 0 is at byte 160. Reading starts where the cursor stood before
        // the banner.
        for (int x = column; x < 80; ++x) line += static_cast<char>(after[2 * (row * 80 + x)]);
        EXPECT_EQ(line.substr(0, 2), "- ") << "'" << c.tail << "'";
        EXPECT_GT(line.find_last_not_of(' '), 10u) << "a banner follows: " << line;
        EXPECT_EQ(columnAfter, 0) << "line end";
        // The banner takes one line and moves the cursor down by exactly one row.
        EXPECT_EQ(rowAfter, row + 1);
    }
}

}  // namespace
}  // namespace music_test
