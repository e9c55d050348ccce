// The command line of `intro`: what to run, how to show it, what to record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/opl2/opl2.h"
#include "sim/types.h"

namespace app {

struct ScriptedKey {
    sim::Nanoseconds at = 0;
    std::uint16_t keyWord = 0;
};

struct Snapshot {
    sim::Nanoseconds at = 0;
    std::string file;
};

// How the 720 x 400 picture is shown: square pixels, or stretched to the
// 4:3 of the VGA monitor it was made for (as 720 x 540).
enum class Aspect { Square, Monitor };

struct Options {
    // Display and sound.
    bool headless = false;
    bool window = false;  // a window or nothing: no fallback to headless
    bool fullscreen = false;
    bool mute = false;
    int scale = 0;  // 0: the largest that fits the display
    Aspect aspect = Aspect::Square;

    // Scripted input and the run's limit.
    std::vector<ScriptedKey> keys;
    std::vector<sim::Nanoseconds> ctrlBreaks;
    sim::Nanoseconds maxTime = 300 * sim::kSecond;  // headless runs only
    bool maxTimeGiven = false;

    // The machine, and the release it runs (empty: the built-in one).
    sim::Opl2::Core oplCore = sim::Opl2::Core::Nuked;
    std::string release;
    std::string commandTail;  // as DOS stores it: a leading blank, words joined by blanks

    // Output.
    std::string recordDir;  // empty: no recording
    bool everyFrame = false;
    std::vector<Snapshot> snapshots;
    std::string oplLog;
    std::string summary;
    std::string video;   // empty: no video
    int videoFps = 0;    // 0: the machine's own frame rate
    std::string presentLog;  // window: when each frame was presented

    bool help = false;
    bool version = false;
    bool listKeys = false;

    bool HasScriptedInput() const { return !keys.empty() || !ctrlBreaks.empty(); }
};

// The longest command tail DOS holds (PSP 81h to FEh, before the CR).
inline constexpr std::size_t kMaxCommandTail = 126;

struct UsageError {
    std::string message;  // names the option at fault
};

std::variant<Options, UsageError> ParseOptions(const std::vector<std::string_view>& args);

// A headless run stops at --max-seconds: scripted input at or after it
// would never be seen, and is a usage error.
std::optional<UsageError> CheckTimeLimit(const Options& options);

// The text of --help.
std::string_view UsageText();

}  // namespace app
