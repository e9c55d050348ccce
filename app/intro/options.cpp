/*
 * Turns the command line into an Options, or into the first UsageError met. ParseOptions walks the
 * arguments, finds each name in the table of Rules() and hands the value to that rule's setter,
 * which checks it and stores it. Rules that span several options are checked after the walk, so
 * the order in which options are typed does not matter to them. A set of the names given is kept
 * beside the fields, because some values a user can type equal the defaults. Whatever follows --
 * becomes the DOS command tail.
 */
#include "app/intro/options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "app/common/option_value.h"
#include "app/common/output_file.h"
#include "app/intro/key_names.h"

namespace app {
namespace {

// This text is kept by hand, apart from the table in Rules(): an option added or changed there has
// to be changed here too. Some numbers are repeated from elsewhere as well: 125 is kMaxCommandTail
// less the leading blank, 300 the default of Options::maxTime, and the scale and frame rate rules
// live in their setters.
constexpr std::string_view kUsage = R"(usage: intro [options] [-- WORD...]

Runs the intro on a simulated PC, in a window with sound or headless.
The WORDs after -- form the DOS command tail: at most 125 characters, the
blanks between them counted (DOS keeps 126, with the blank before them).

Display and sound:
  --window               a window or nothing: fail when none can be opened
  --headless             no window, no sound device; runs as fast as it can
                         (chosen by itself when no window can be opened)
  --scale N              window size: the picture times N (default: the
                         largest that fits the display; reduced, with a
                         note, when N does not fit)
  --aspect 1:1|4:3       1:1 square pixels, 720x400 (default); 4:3 the
                         picture as a VGA monitor showed it, 720x540 (a
                         --video is marked to be shown so too)
  --fullscreen           start in full screen (Alt+Enter switches)
  --mute                 no sound device
  The window can be resized and maximised; the picture keeps its aspect
  with black borders, scaled sharp: by the largest whole number that fits,
  then smoothly by what remains.

Keys in the window go to the PC as on its own keyboard; each acts when the
intro looks for it:
  any key                ends the raster bars: keys are read only then (one
                         pressed earlier ends them as they begin)
  Ctrl-Break             (Ctrl+Pause) ends the intro with exit code 255 at
                         its next screen write or key read: at once in the
                         bars, the closing wipe and the credit line, after
                         the fade or pause under way otherwise
  Ctrl+C                 a key: ends the intro as Ctrl-Break does if the
                         bars read it; after the bars it is not read
  Alt+Enter              full screen on and off, at any time
  Ctrl+F5                saves the picture as the machine shows it
                         (720x400) as screenshots/intro_NNNN.png in the
                         current folder, printing the name
  Alt+Pause              pauses the machine (virtual time, picture and
                         sound; keys pressed meanwhile are passed over)
                         and resumes it
  closing the window     ends the intro as Ctrl-Break does

Scripted input (virtual seconds since power-on):
  --key T[:NAME]         press a key at T; NAME: space (default), a-z, 0-9,
                         enter, esc, f1-f12, up, kp7, ... (see --list-keys),
                         after shift+, ctrl+ or alt+ if wanted; may repeat
  --ctrl-break T         press Ctrl-Break at T (0: at start-up); may repeat
  --max-seconds S        headless: stop a run that has not ended after S
                         virtual seconds (default 300); exit status 3
  --list-keys            the key names, with the key words the PC reads
  Headless without scripted input, space is pressed at second 10.

Machine:
  --opl nuked|fast       OPL2 emulator core (default nuked)
  --release INTRO.EXE    run the release an EXE of introkit carries (its
                         picture, credit line and music, the bytes in the
                         file) instead of the built-in one

Output (FILE - is standard output, for one of them):
  --record DIR           DIR/audio.wav (49716 Hz mono 16-bit) and
                         DIR/contact.png (a sheet of frames over the run)
  --frames               with --record: also every frame as DIR/frame_NNNNNN.png
                         (the frames of an earlier, longer run there removed)
  --snapshot T=FILE.png  the frame completed at or right after T as PNG; may
                         repeat; a T the run does not reach is a usage error
  --opl-log FILE         every OPL2 write: seconds, register, value
  --summary FILE         the machine's state at the end, as JSON
  --video FILE.mp4       the run as a video with its sound (H.264 and AAC;
                         .mkv for Matroska)
  --video-fps 70|60      the video's frame rate: the machine's own 70.086
                         (default), or 60 (frames taken at 1/60 s steps)
  --present-log FILE     window: a line for each frame presented (frame,
                         virtual second, wall-clock nanoseconds), to
                         measure how smoothly it runs
  --version              name, version and the OPL2 cores
  -h, --help             this text

Output files are written whole or not at all: under a temporary name in
their folder, renamed when complete. Two outputs may not be one file.
SIGINT or SIGTERM stops the run with its outputs complete up to that point.

Exit status: the intro's exit code (0 normal end, 255 Ctrl-Break, or a
run-time error number); 2 usage error (a --snapshot after the run's end
too), an output that cannot be written or no window for --window; 3
--max-seconds reached; 4 the simulation or an output (standard output
too) failed; 128 + N stopped by signal N.
)";

// Longest time accepted, far below where nanoseconds would overflow.
constexpr double kMaxSeconds = 1e6;

// Takes plain decimals only: the fixed format refuses exponents, and the comparison of ptr with
// end refuses anything left over, such as the "s" of "2s". "2.5" becomes 2,500,000,000 ns.
std::optional<sim::Nanoseconds> ParseTime(std::string_view text) {
    double seconds = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, seconds, std::chars_format::fixed);
    if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
    // from_chars also reads "inf" and "nan", hence the test for finite values. The upper limit is
    // what keeps the conversion below in range: 1e6 seconds are 1e15 ns, and 64 bits hold about
    // 9.2e18.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > kMaxSeconds) return std::nullopt;
    // Rounded rather than cut off, since a decimal fraction is often stored slightly too low as a
    // double and would lose a nanosecond.
    return static_cast<sim::Nanoseconds>(std::llround(seconds * static_cast<double>(sim::kSecond)));
}

// Zero is refused here because Options::scale uses it for "the largest that fits". A number too
// big for an int comes back as an error in ec, so it is refused like any other bad text.
std::optional<int> ParseScale(std::string_view text) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end || value < 1 || value > 16) return std::nullopt;
    return value;
}

// The common form of a setter's message, for example "--scale: expected a whole number from 1 to
// 16 (got '20')".
UsageError Bad(std::string_view option, std::string_view value, std::string_view why) {
    return {std::string(option) + ": " + std::string(why) + " (got '" + std::string(value) + "')"};
}

using Setter = std::function<std::optional<UsageError>(Options&, std::string_view option, std::string_view value)>;

// One option of the table. takesValue tells ParseOptions whether to fetch a value or to refuse
// one; a setter without a value is called with an empty view. A setter returns nothing on success
// and an error otherwise, and the error ends the parsing.
struct Rule {
    bool takesValue;
    Setter set;
};

std::optional<UsageError> SetKey(Options& o, std::string_view option, std::string_view value) {
    const auto colon = value.find(':');
    // Without a colon `colon` is npos, and substr then yields the whole value, so "2.5" and
    // "2.5:enter" take the same path.
    const auto time = ParseTime(value.substr(0, colon));
    if (!time) return Bad(option, value, "bad time, expected seconds such as 2 or 2.5");
    std::uint16_t word = SpaceKeyWord();
    if (colon != std::string_view::npos) {
        const auto named = KeyWordByName(value.substr(colon + 1));
        if (!named) return Bad(option, value, "unknown key name");
        word = *named;
    }
    // Appended, not replaced, which is what lets the option repeat. The keys stay in the order
    // typed; they are not sorted by time here.
    o.keys.push_back({*time, word});
    return std::nullopt;
}

// Whether `file` ends in one of `extensions` (".png"), case not mattering.
bool HasExtension(std::string_view file, std::initializer_list<std::string_view> extensions) {
    for (const std::string_view extension : extensions) {
        // A name must be longer than the extension, so a bare ".png" does not count. This also
        // keeps the subtraction below from wrapping around.
        if (file.size() <= extension.size()) continue;
        const auto tail = file.substr(file.size() - extension.size());
        bool same = true;
        for (std::size_t i = 0; i < tail.size(); ++i) {
            // Only the file's side is lowered, so `extensions` must be given in lower case.
            same = same && std::tolower(static_cast<unsigned char>(tail[i])) == extension[i];
        }
        if (same) return true;
    }
    return false;
}

std::optional<UsageError> SetSnapshot(Options& o, std::string_view option, std::string_view value) {
    const auto equals = value.find('=');
    // Splits at the first '=', so a file name may hold others: "3=a=b.png" is second 3 and file
    // "a=b.png". An empty name after the '=' is refused here.
    if (equals == std::string_view::npos || equals + 1 == value.size()) {
        return Bad(option, value, "expected T=FILE.png");
    }
    const auto time = ParseTime(value.substr(0, equals));
    if (!time) return Bad(option, value, "bad time, expected seconds such as 3 or 3.5");
    const std::string_view file = value.substr(equals + 1);
    // Standard output has no extension and is let through by name. Whether another output wants it
    // too can be told only once all options are read, at the end of ParseOptions.
    if (file != app_common::kStandardOutput && !HasExtension(file, {".png"})) {
        return Bad(option, value, "snapshots are PNG files: expected a name ending in .png");
    }
    o.snapshots.push_back({*time, std::string(file)});
    return std::nullopt;
}

std::optional<UsageError> SetVideo(Options& o, std::string_view option, std::string_view value) {
#if !QVN_VIDEO
    // In a build without video this return comes before the check of the name, so the option fails
    // with this reason whatever its value. It stays in the table, so it is not reported as an
    // unknown option.
    return Bad(option, value, "this intro was built without the FFmpeg libraries");
#endif
    if (!HasExtension(value, {".mp4", ".mkv"})) return Bad(option, value, "expected a name ending in .mp4 or .mkv");
    o.video = value;
    return std::nullopt;
}

// The field is a template argument, so each flag gets a plain function with the signature of
// Setter and needs no lambda of its own. The name and the empty value are ignored.
template <bool Options::*Field>
std::optional<UsageError> SetFlag(Options& o, std::string_view, std::string_view) {
    o.*Field = true;
    return std::nullopt;
}

// An empty name has to be an error: in Options an empty string means that the output was not asked
// for, so "--summary=" would otherwise be dropped without a word.
std::optional<UsageError> SetFile(std::string& field, std::string_view option, std::string_view value) {
    if (value.empty()) return Bad(option, value, "expected a file name");
    field = value;
    return std::nullopt;
}

// Built at the first call and then shared. The keys are views of string literals, so they stay
// valid for the whole run, and ParseOptions can keep them in its set. -h and --help are separate
// entries that set the same field.
const std::map<std::string_view, Rule>& Rules() {
    static const std::map<std::string_view, Rule> kRules = {
        {"--help", {false, SetFlag<&Options::help>}},
        {"-h", {false, SetFlag<&Options::help>}},
        {"--version", {false, SetFlag<&Options::version>}},
        {"--list-keys", {false, SetFlag<&Options::listKeys>}},
        {"--headless", {false, SetFlag<&Options::headless>}},
        {"--window", {false, SetFlag<&Options::window>}},
        {"--fullscreen", {false, SetFlag<&Options::fullscreen>}},
        {"--mute", {false, SetFlag<&Options::mute>}},
        {"--frames", {false, SetFlag<&Options::everyFrame>}},
        {"--aspect", {true, [](Options& o, std::string_view opt, std::string_view v) -> std::optional<UsageError> {
             if (v == "1:1") o.aspect = Aspect::Square;
             else if (v == "4:3") o.aspect = Aspect::Monitor;
             else return Bad(opt, v, "expected 1:1 or 4:3");
             return std::nullopt;
         }}},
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
             // Tested after rounding, so a limit under half a nanosecond counts as zero and is
             // refused too.
             if (!time || *time == 0) return Bad(opt, v, "expected a positive number of seconds");
             o.maxTime = *time;
             // The value alone cannot show that the option was used, since 300 may be typed as
             // well; the check against --window needs to know.
             o.maxTimeGiven = true;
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
        {"--release", {true, [](Options& o, std::string_view opt, std::string_view v) {
             return SetFile(o.release, opt, v);
         }}},
        {"--snapshot", {true, SetSnapshot}},
        {"--opl-log", {true, [](Options& o, std::string_view opt, std::string_view v) {
             return SetFile(o.oplLog, opt, v);
         }}},
        {"--summary", {true, [](Options& o, std::string_view opt, std::string_view v) {
             return SetFile(o.summary, opt, v);
         }}},
        {"--video", {true, SetVideo}},
        {"--present-log", {true, [](Options& o, std::string_view opt, std::string_view v) {
             return SetFile(o.presentLog, opt, v);
         }}},
        {"--video-fps", {true, [](Options& o, std::string_view opt, std::string_view v) -> std::optional<UsageError> {
             // 70 stands for the machine's own rate, which is not a whole number, and is stored as
             // 0, the same as the default.
             if (v == "70") o.videoFps = 0;
             else if (v == "60") o.videoFps = 60;
             else return Bad(opt, v, "expected 70 (the machine's own rate) or 60");
             return std::nullopt;
         }}},
    };
    return kRules;
}

}  // namespace

std::string_view UsageText() { return kUsage; }

std::optional<UsageError> CheckTimeLimit(const Options& options) {
    // The limit itself is already too late: with the default of 300, a key at 300 is refused and
    // one at 299.9 accepted.
    const auto late = [&](sim::Nanoseconds at) { return at >= options.maxTime; };
    const auto tooLate = [&](std::string_view option, sim::Nanoseconds at) {
        char text[96];
        std::snprintf(text, sizeof text, ": at second %g, but the run stops at --max-seconds %g",
                      static_cast<double>(at) / sim::kSecond, static_cast<double>(options.maxTime) / sim::kSecond);
        return UsageError{std::string(option) + text};
    };
    // Keys are looked at first, then Ctrl-Breaks, then snapshots, each in the order typed; the
    // first one too late is reported, which need not be the earliest in time.
    for (const auto& key : options.keys) {
        if (late(key.at)) return tooLate("--key", key.at);
    }
    for (const auto at : options.ctrlBreaks) {
        if (late(at)) return tooLate("--ctrl-break", at);
    }
    for (const auto& snapshot : options.snapshots) {
        if (late(snapshot.at)) return tooLate("--snapshot", snapshot.at);
    }
    return std::nullopt;
}

std::variant<Options, UsageError> ParseOptions(const std::vector<std::string_view>& args) {
    Options options;
    // Names as they stand in the table, for the checks below that ask whether an option was typed
    // and not what it was set to. An option given twice is in here once; for one that holds a
    // single value, the later value has replaced the earlier.
    std::set<std::string_view> given;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--") {
            ++i;
            break;
        }
        // --name=value and --name value are both accepted.
        const auto equals = arg.find('=');
        // Cut at the first '=', so "--snapshot=3=a.png" is looked up as "--snapshot". Without an
        // '=' the name is the whole argument.
        const std::string_view name = arg.substr(0, equals);
        const auto rule = Rules().find(name);
        if (!arg.starts_with("-")) {
            // A word for INTRO.EXE's own command line, such as /#.
            std::string rest;
            // The rest of the line is put into the message so that the user can copy the corrected
            // command: "intro /# x" suggests "intro -- /# x".
            for (std::size_t k = i; k < args.size(); ++k) rest += " " + std::string(args[k]);
            return UsageError{std::string(arg) +
                              ": not an option; words for INTRO.EXE's command line go after --: intro --" + rest};
        }
        // -h is the one option with a single dash. A lone "-" ends up here as well, as an unknown
        // option.
        if ((!arg.starts_with("--") && arg != "-h") || rule == Rules().end()) {
            return UsageError{std::string(name) + ": unknown option (see --help)"};
        }
        std::string_view value;
        if (rule->second.takesValue) {
            // This `given` is the option's value and hides the set of the same name until the
            // block ends; the insert below means the set again.
            const std::optional<std::string_view> given = app_common::OptionValue(args, i, equals);
            if (!given) return UsageError{std::string(name) + ": missing value"};
            value = *given;
        } else if (equals != std::string_view::npos) {
            return UsageError{std::string(name) + ": takes no value"};
        }
        if (auto error = rule->second.set(options, name, value)) return *error;
        given.insert(rule->first);
    }

    // DOS keeps the blank that separates the program name from its words.
    for (; i < args.size(); ++i) {
        // A blank goes before every word, the first included: AB and C become " AB C", 5
        // characters, of which the user typed 4. With no words the tail stays empty, without a
        // blank.
        options.commandTail += ' ';
        options.commandTail += args[i];
    }
    if (options.commandTail.size() > kMaxCommandTail) {
        // Counted as they were typed: without the blank DOS puts before them.
        return UsageError{"--: the words after -- are " + std::to_string(options.commandTail.size() - 1) +
                          " characters with the blanks between them, DOS holds at most " +
                          std::to_string(kMaxCommandTail - 1)};
    }
    // DOS ends the tail in the PSP with a CR, so one inside it would cut the tail short for a
    // program that reads up to the CR.
    for (const char c : options.commandTail) {
        if (c == '\r' || c == '\0') return UsageError{"--: the command tail may not hold CR or NUL"};
    }
    if (options.everyFrame && options.recordDir.empty()) {
        return UsageError{"--frames: needs --record DIR"};
    }
    // Asked of the set, because --video-fps 70 leaves the field at its default of 0. --aspect 1:1
    // below is the same case.
    if (given.contains("--video-fps") && options.video.empty()) {
        return UsageError{"--video-fps: needs --video FILE"};
    }
    if (given.contains("--aspect") && options.headless && options.video.empty()) {
        return UsageError{"--aspect: does nothing with --headless unless there is a --video"};
    }
    // True only when --headless was typed. A run that turns headless because no window opens is
    // not known yet, so window options and late times are not refused for it here.
    if (options.headless) {
        for (const std::string_view windowOnly : {"--window", "--scale", "--fullscreen", "--mute", "--present-log"}) {
            if (given.contains(windowOnly)) {
                return UsageError{std::string(windowOnly) + ": does nothing with --headless (no window, no sound)"};
            }
        }
        if (auto late = CheckTimeLimit(options)) return *late;
    }
    // Without --window the limit is accepted even if --headless is not given, as the run may still
    // fall back to headless and then needs it.
    if (options.window && options.maxTimeGiven) {
        return UsageError{"--max-seconds: applies to headless runs only; a window runs until it is closed"};
    }
    // Standard output takes one output at most.
    int toStandardOutput = 0;
    // The video is left out because its name must end in .mp4 or .mkv, which "-" does not.
    // --record names a folder.
    for (const std::string* file : {&options.oplLog, &options.summary, &options.presentLog}) {
        toStandardOutput += app_common::IsStandardOutput(*file) ? 1 : 0;
    }
    for (const auto& snapshot : options.snapshots) {
        toStandardOutput += app_common::IsStandardOutput(snapshot.file) ? 1 : 0;
    }
    if (toStandardOutput > 1) {
        return UsageError{"-: only one of --summary, --opl-log, --snapshot and --present-log can go to standard output"};
    }
    return options;
}

}  // namespace app
