// What the DOSBox tests share: the programs under test and the helpers,
// keeping a failed run's files, and the simulated PC.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tests/dos/dosbox_runner.h"

namespace dostest {

inline std::filesystem::path IntroExe() { return QVN_INTRO_EXE; }
// The small .COM programs of tests/dos/com, by their DOS names.
inline std::filesystem::path Helper(const std::string& name) { return std::filesystem::path(QVN_DOS_HELPERS_DIR) / name; }

// The DOS text screen: 80 x 25 cells of a character and an attribute.
inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr std::size_t kPageBytes = 2 * kColumns * kRows;

// The PC timer's tick: 65536 periods of its 1193182 Hz clock.
inline constexpr double kTickSeconds = 65536.0 / 1193182.0;

// Mode 3 on the simulated VGA: 449 lines of 900 dots at 28.322 MHz a frame.
inline constexpr double kLinesPerFrame = 449;
inline constexpr double kLineSeconds = 900 / 28322000.0;
inline constexpr double kFrameSeconds = kLinesPerFrame * kLineSeconds;

// A whole headless run of the intro takes about 7 s of wall time.
inline constexpr Milliseconds kRunTimeout(60000);

// Keeps a DOSBox run's folder when the test has failed, or always with
// QVN_KEEP_DOSBOX=1 in the environment, and says where.
class KeepOnFailure {
public:
    explicit KeepOnFailure(DosBox& dosbox) : dosbox_(dosbox) {}
    ~KeepOnFailure() {
        const char* keep = std::getenv("QVN_KEEP_DOSBOX");
        // An exception on its way out is a failure that gtest has yet to record.
        if (::testing::Test::HasFailure() || std::uncaught_exceptions() > 0 ||
            (keep != nullptr && std::string(keep) == "1")) {
            dosbox_.Keep();
            std::cerr << "DOSBox run kept in " << dosbox_.Folder() << '\n';
        }
    }

private:
    DosBox& dosbox_;
};

// Appends lines to a batch file's lines.
inline void Append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
}

// Seconds as the simulated intro's options take them: "1.234567".
std::string Seconds(double seconds);

// A moment at which the simulated intro's --snapshot gets display frame
// `frame`: frame n is complete at the start of vertical sync of that frame
// (line 412), so asking at line 200 of frame n gets frame n.
inline double FrameSeconds(int frame) { return (kLinesPerFrame * frame + 200) * kLineSeconds; }

// Runs the simulated PC's intro (build-dos/app/intro) headless in `folder`
// with `options`; returns its exit status.
int RunSimulatedIntro(const std::vector<std::string>& options, const std::filesystem::path& folder);

}  // namespace dostest
