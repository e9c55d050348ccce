#include "app/intro/options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "app/intro/key_words.h"

namespace app {
namespace {

constexpr std::string_view kUsage = R"(usage: intro [options] [-- WORD...]

Runs the intro on a simulated PC, in a window with sound or headless.
The WORDs after -- form the DOS command tail (at most 126 characters).

Display and sound:
  --headless             no window, no sound device; runs as fast as it can
                         (chosen by itself when there is no display)
  --scale N              window size 720x400 times N (default: the largest
                         that fits the display)
  --fullscreen           fill the display, keeping whole-number scaling
  --mute                 no sound device

Scripted input (virtual seconds since power-on):
  --key T[:NAME]         press a key at T; NAME: space (default), enter, esc,
                         backspace, tab, a-z, 0-9, f1-f12, up, down, left,
                         right, ctrl-c; may repeat
  --ctrl-break T         press Ctrl-Break at T; may repeat
  --max-seconds S        stop a run that has not ended after S virtual
                         seconds (default 300); exit status 3
  Headless without scripted input, space is pressed at second 10.

Machine:
  --opl nuked|fast       OPL2 emulator core (default nuked)

Output:
  --record DIR           DIR/audio.wav (49716 Hz mono 16-bit) and
                         DIR/contact.png (a sheet of frames over the run)
  --frames               with --record: also every frame as DIR/frame_NNNNNN.png
  --snapshot T=FILE      the frame completed at or right after T as PNG; may repeat
  --opl-log FILE         every OPL2 write: seconds, register, value
  --summary FILE         the machine's state at the end, as JSON
  --help                 this text

Output files are written whole or not at all: under a temporary name in
their folder, renamed when complete. SIGINT or SIGTERM stops the run with
its outputs complete up to that point.

Exit status: the intro's exit code (0 normal end, 255 Ctrl-Break, or a
run-time error number); 2 usage error or an output that cannot be written;
3 --max-seconds reached; 4 the simulation or an output failed; 128 + N
stopped by signal N.
)";

// Longest time accepted, far below where nanoseconds would overflow.
constexpr double kMaxSeconds = 1e6;

std::optional<sim::Nanoseconds> ParseTime(std::string_view text) {
    double seconds = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, seconds, std::chars_format::fixed);
    if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
    if (!std::isfinite(seconds) || seconds < 0 || seconds > kMaxSeconds) return std::nullopt;
    return static_cast<sim::Nanoseconds>(std::llround(seconds * static_cast<double>(sim::kSecond)));
}

std::optional<int> ParseScale(std::string_view text) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end || value < 1 || value > 16) return std::nullopt;
    return value;
}

UsageError Bad(std::string_view option, std::string_view value, std::string_view why) {
    return {std::string(option) + ": " + std::string(why) + " (got '" + std::string(value) + "')"};
}

using Setter = std::function<std::optional<UsageError>(Options&, std::string_view option, std::string_view value)>;

struct Rule {
    bool takesValue;
    Setter set;
};

std::optional<UsageError> SetKey(Options& o, std::string_view option, std::string_view value) {
    const auto colon = value.find(':');
    const auto time = ParseTime(value.substr(0, colon));
    if (!time) return Bad(option, value, "bad time, expected seconds such as 2 or 2.5");
    std::uint16_t word = SpaceKeyWord();
    if (colon != std::string_view::npos) {
        const auto named = KeyWordByName(value.substr(colon + 1));
        if (!named) return Bad(option, value, "unknown key name");
        word = *named;
    }
    o.keys.push_back({*time, word});
    return std::nullopt;
}

std::optional<UsageError> SetSnapshot(Options& o, std::string_view option, std::string_view value) {
    const auto equals = value.find('=');
    if (equals == std::string_view::npos || equals + 1 == value.size()) {
        return Bad(option, value, "expected T=FILE.png");
    }
    const auto time = ParseTime(value.substr(0, equals));
    if (!time) return Bad(option, value, "bad time, expected seconds such as 3 or 3.5");
    o.snapshots.push_back({*time, std::string(value.substr(equals + 1))});
    return std::nullopt;
}

std::optional<UsageError> SetFile(std::string& field, std::string_view option, std::string_view value) {
    if (value.empty()) return Bad(option, value, "expected a file name");
    field = value;
    return std::nullopt;
}

const std::map<std::string_view, Rule>& Rules() {
    static const std::map<std::string_view, Rule> rules = {
        {"--help", {false, [](Options& o, auto, auto) { o.help = true; return std::optional<UsageError>{}; }}},
        {"--headless", {false, [](Options& o, auto, auto) { o.headless = true; return std::optional<UsageError>{}; }}},
        {"--fullscreen", {false, [](Options& o, auto, auto) { o.fullscreen = true; return std::optional<UsageError>{}; }}},
        {"--mute", {false, [](Options& o, auto, auto) { o.mute = true; return std::optional<UsageError>{}; }}},
        {"--frames", {false, [](Options& o, auto, auto) { o.everyFrame = true; return std::optional<UsageError>{}; }}},
        {"--scale", {true, [](Options& o, std::string_view opt, std::string_view v) -> std::optional<UsageError> {
             const auto scale = ParseScale(v);
             if (!scale) return Bad(opt, v, "expected a whole number from 1 to 16");
             o.scale = *scale;
             return std::nullopt;
         }}},
        {"--key", {true, SetKey}},
        {"--ctrl-break", {true, [](Options& o, std::string_view opt, std::string_view v) -> std::optional<UsageError> {
             const auto time = ParseTime(v);
             if (!time) return Bad(opt, v, "bad time, expected seconds such as 3 or 3.5");
             o.ctrlBreaks.push_back(*time);
             return std::nullopt;
         }}},
        {"--max-seconds", {true, [](Options& o, std::string_view opt, std::string_view v) -> std::optional<UsageError> {
             const auto time = ParseTime(v);
             if (!time || *time == 0) return Bad(opt, v, "expected a positive number of seconds");
             o.maxTime = *time;
             return std::nullopt;
         }}},
        {"--opl", {true, [](Options& o, std::string_view opt, std::string_view v) -> std::optional<UsageError> {
             if (v == "nuked") o.oplCore = sim::Opl2::Core::Nuked;
             else if (v == "fast") o.oplCore = sim::Opl2::Core::Fast;
             else return Bad(opt, v, "expected nuked or fast");
             return std::nullopt;
         }}},
        {"--record", {true, [](Options& o, std::string_view opt, std::string_view v) {
             return SetFile(o.recordDir, opt, v);
         }}},
        {"--snapshot", {true, SetSnapshot}},
        {"--opl-log", {true, [](Options& o, std::string_view opt, std::string_view v) {
             return SetFile(o.oplLog, opt, v);
         }}},
        {"--summary", {true, [](Options& o, std::string_view opt, std::string_view v) {
             return SetFile(o.summary, opt, v);
         }}},
    };
    return rules;
}

}  // namespace

std::string_view UsageText() { return kUsage; }

std::variant<Options, UsageError> ParseOptions(const std::vector<std::string_view>& args) {
    Options options;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--") {
            ++i;
            break;
        }
        // --name=value and --name value are both accepted.
        const auto equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const auto rule = Rules().find(name);
        if (!arg.starts_with("--") || rule == Rules().end()) {
            return UsageError{std::string(name) + ": unknown option (see --help)"};
        }
        std::string_view value;
        if (rule->second.takesValue) {
            if (equals != std::string_view::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return UsageError{std::string(name) + ": missing value"};
            }
        } else if (equals != std::string_view::npos) {
            return UsageError{std::string(name) + ": takes no value"};
        }
        if (auto error = rule->second.set(options, name, value)) return *error;
    }

    // DOS keeps the blank that separates the program name from its words.
    for (; i < args.size(); ++i) {
        options.commandTail += ' ';
        options.commandTail += args[i];
    }
    if (options.commandTail.size() > kMaxCommandTail) {
        return UsageError{"--: the command tail is " + std::to_string(options.commandTail.size()) +
                          " characters, DOS holds at most " + std::to_string(kMaxCommandTail)};
    }
    for (const char c : options.commandTail) {
        if (c == '\r' || c == '\0') return UsageError{"--: the command tail may not hold CR or NUL"};
    }
    if (options.everyFrame && options.recordDir.empty()) {
        return UsageError{"--frames: needs --record DIR"};
    }
    return options;
}

}  // namespace app
