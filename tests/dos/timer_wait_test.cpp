// The busy wait of INTRO.EXE's hw layer in DOSBox, with timer counter 0 in
// the BIOS's mode 3 and in mode 2, as a resident program may leave it.
#include <gtest/gtest.h>

#include "tests/dos/dos_test_support.h"

namespace dostest {
namespace {

TEST(TimerWait, TwoSecondsAreTwoSecondsWithCounter0InMode3OrMode2) {
    DosBoxSetup setup;
    setup.programs = {QVN_WAITTIME_EXE, Helper("TIMER2.COM")};
    setup.batch = RunAndRecordExitCode("WAITTIME.EXE > MODE3.TXT", "TICKS3.TXT");
    setup.batch.push_back("TIMER2");
    Append(setup.batch, RunAndRecordExitCode("WAITTIME.EXE > MODE2.TXT", "TICKS2.TXT"));
    DosBox dosbox(setup);
    KeepOnFailure keep(dosbox);
    dosbox.Start();
    ASSERT_TRUE(dosbox.WaitForExit(kRunTimeout)) << dosbox.Log();

    EXPECT_EQ(dosbox.DriveFile("MODE3.TXT"), "3");
    EXPECT_EQ(dosbox.DriveFile("MODE2.TXT"), "2");
    for (const char* ticks : {"TICKS3.TXT", "TICKS2.TXT"}) {
        const auto fell = RecordedExitCode(dosbox, ticks);
        ASSERT_TRUE(fell.has_value()) << ticks;
        EXPECT_GE(*fell, 36) << ticks;  // 2 s at 18.2065 ticks a second
        EXPECT_LE(*fell, 37) << ticks;
    }
}

}  // namespace
}  // namespace dostest
