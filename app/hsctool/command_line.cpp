/*
 * Turns the argument list into a CommandLine or an error text, and makes the help from the same
 * tables of commands and options that the parser looks names up in. ParseCommandLine first looks
 * for a request for help or the version, which outranks the rest. Otherwise it goes through the
 * arguments once, setting options as they come and collecting files, and only then checks what
 * depends on the command, since options may stand before it. Nothing is printed here: errors and
 * help go back to the caller as strings.
 */
#include "app/hsctool/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <string_view>

#include "app/common/option_value.h"
#include "app/hsctool/render_format.h"  // the rates
#include "formats/hsc_layout.h"

namespace hsctool {
namespace {

// These limits are spelled out again in SetOption's messages, and some in the help texts, so a
// change has to be made there too.
constexpr double kMaxSeconds = 3600;
constexpr int kMaxTicks = 1000000;
constexpr int kMaxLoops = 100;
constexpr int kAnyNumber = 1 << 30;  // of file arguments

// An option as the help describes it; each line of `text` is one line of
// the help.
struct Option {
    std::string_view name;   // "--seconds"
    std::string_view value;  // "S"; empty for a flag
    std::string_view text;
};

// Each option here takes a value: the parser asks for one without looking at `value`, which only
// the help uses. A new option needs an entry here, a branch in SetOption and its name in the list
// of each command that takes it. The general help shows them in this order.
constexpr Option kOptions[] = {
    {"--loops", "N",
     "play the song N times (1-100): from the start to where it\n"
     "repeats, then what repeats N - 1 more times; a VGM file of\n"
     "N passes loops to where the song repeats"},
    {"--start", "POS",
     "start at song position POS (0-49, as info's song path\n"
     "numbers them), the player otherwise as at its start; a pass\n"
     "then runs from POS until a position repeats"},
    {"--seconds", "S", "the length of music in seconds (above 0, at most 3600)"},
    {"--mute", "CH",
     "keep channels CH from sounding (their key-on bits cleared on\n"
     "the chip): a list of channels 0-8 as info numbers them, and\n"
     "ranges, such as 0,2-4"},
    {"--solo", "CH", "keep only channels CH sounding (less those --mute names)"},
    {"--fade-at", "S",
     "start the music component's fade (63 ticks, 3.5 s) at S\n"
     "seconds, so that the music ends faded instead of cut"},
    {"--rate", "HZ",
     "resample the sound, 8000 to 192000 Hz; Opus takes 8000,\n"
     "12000, 16000, 24000 and 48000, MP3 the MPEG rates from 8000\n"
     "to 48000"},
    {"-o", "DIR",
     "render every FILE.hsc into the folder DIR (made when missing),\n"
     "each as DIR/NAME.EXT, NAME its file's name without .hsc"},
    {"--format", "EXT", "with -o: wav (the default), flac, ogg, opus, mp3, vgm or dro"},
    {"--opl", "nuked|fast", "the OPL2 emulator core: nuked (accurate, the default)\nor fast"},
    {"--ticks", "N", "timer ticks to trace after StartMusic (default 64)"},
};

// Written in the help but not in kOptions: taken by every command.
constexpr Option kHelpOption = {"-h, --help", "", "this text"};
constexpr Option kVersionOption = {"--version", "", "name, version and the OPL2 cores"};

struct Command {
    std::string_view name;
    std::string_view arguments;  // as the usage names them
    std::string_view otherUsage;  // a second form, or empty
    // These bounds hold without -o; with it, ParseCommandLine asks only for at least one file.
    int minFiles;
    int maxFiles;
    std::vector<std::string_view> options;
    std::string_view text;
};

// Built at the first call and kept until the program ends, so the pointers FindCommand gives out
// stay valid.
const std::vector<Command>& Commands() {
    static const std::vector<Command> kCommands = {
        {"play", "FILE.hsc...", {}, 1, kAnyNumber,
         {"--loops", "--start", "--seconds", "--fade-at", "--mute", "--solo", "--opl"},
         "play the modules through the sound device in real time, one after\n"
         "the other: one alone until stopped, those of a list one pass each\n"
         "(unless --loops, --seconds or --fade-at say otherwise). One line\n"
         "shows the module, its song position, pattern and row, the time\n"
         "played and the length. Keys, where standard input is a terminal:\n"
         "space pauses and goes on, left and right move to the previous or\n"
         "next song position, n and p to the next or previous module, q\n"
         "quits; Ctrl-C stops too, the chip silenced."},
        {"render", "FILE.hsc OUT", "FILE.hsc... -o DIR [--format EXT]", 2, 2,
         {"--loops", "--start", "--seconds", "--fade-at", "--mute", "--solo", "--rate", "-o", "--format", "--opl"},
         "play the module and write the OPL2 output, in the format OUT's\n"
         "extension names: .wav (16 bit, 49716 Hz), .flac (49716 Hz), .ogg\n"
         "(Vorbis), .opus, .mp3 (48000 Hz), all mono; or the chip's register\n"
         "writes as .vgm (VGM 1.51, YM3812) or .dro (DOSBox raw OPL 2.0).\n"
         "OUT - is WAV on standard output. Default length: one pass of the\n"
         "song, from position 0 until a position repeats (at most 600 s), or\n"
         "with --fade-at until the fade has ended; a VGM file of whole passes\n"
         "loops to where the song repeats. Shows its progress on a terminal.\n"
         "With -o DIR, each FILE.hsc into DIR, in the format --format names;\n"
         "every input is read and every output checked before the first is\n"
         "written, and two inputs of one name (a/x.hsc, b/x.hsc) are refused."},
        {"trace", "FILE.hsc", {}, 1, 1, {"--ticks"},
         "print the register writes: 'tick 0' and those of StartMusic, then\n"
         "'tick K' and those of the K-th timer tick, one 'RR VV' (hex) a line."},
        {"build", "SCORE OUT.hsc", {}, 2, 2, {}, "build a module from a text score"},
        {"dump", "FILE.hsc", {}, 1, 1, {}, "print a module as a text score"},
        {"info", "FILE.hsc...", {}, 1, kAnyNumber, {},
         "size, patterns, order list (as dump prints it), and which\n"
         "patterns, channels and instruments the song uses; of several\n"
         "files each after a line 'file: FILE.hsc', with a blank line\n"
         "between them"},
        {"bench", "FILE.hsc", {}, 1, 1, {"--seconds"},
         "seconds of music rendered per second of wall time with each core\n"
         "(of 60 s of music unless --seconds says otherwise), and the tick\n"
         "handler's OPL writes and host time per tick"},
        {"help", "[COMMAND]", {}, 0, 1, {}, "this text, or COMMAND's own"},
    };
    return kCommands;
}

const Command* FindCommand(std::string_view name) {
    const auto& commands = Commands();
    const auto found = std::ranges::find(commands, name, &Command::name);
    return found == commands.end() ? nullptr : &*found;
}

// --help and --version are not found here: ParseCommandLine deals with them before it looks up any
// option.
const Option* FindOption(std::string_view name) {
    const auto found = std::ranges::find(kOptions, name, &Option::name);
    return found == std::end(kOptions) ? nullptr : &*found;
}

constexpr std::string_view kIntroduction =
    "Works on HSC-Tracker modules; the playing commands run the intro's music\n"
    "component on a simulated PC. 'hsctool help COMMAND' (or 'hsctool COMMAND\n"
    "--help') shows one command's help.\n";

constexpr std::string_view kClosing =
    "Every FILE.hsc is checked first: a file that is not a playable module\n"
    "(wrong size, a song position that leads only to jumps and end marks, a\n"
    "pattern beyond the file on the song's path) is refused. Output files are\n"
    "written whole or not at all: under a temporary name, renamed at the end;\n"
    "an output that is the input file is refused. Ctrl-C stops a render: a\n"
    "file is left as it was, standard output keeps the WAV so far.\n"
    "Exit status: 0 done, 1 bad file or failed command (a write that failed\n"
    "too), 2 usage error or an output file that cannot be written or is the\n"
    "input, 128 + N stopped by signal N.\n";

// Each line of `text` after `indent` spaces.
std::string Indented(std::string_view text, std::size_t indent) {
    std::string out;
    // With < a newline at the end of `text` adds no empty line, and a last line without one still
    // gets it: "a\nb" and "a\nb\n" give the same two lines.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        out.append(indent, ' ').append(text.substr(at, end - at)).append("\n");
        at = end + 1;
    }
    return out;
}

// "  --fade-at S   text", the text's further lines under its first.
std::string OptionHelp(const Option& option) {
    constexpr std::size_t kTextColumn = 17;
    std::string tag = "  " + std::string(option.name);
    if (!option.value.empty()) tag += " " + std::string(option.value);
    // Pads to kTextColumn, but leaves at least two spaces: "  --seconds S" has 13 characters and
    // gets 4, while "  --opl nuked|fast" has 18 and gets 2, its text then starting at column 20.
    tag.append(tag.size() + 2 > kTextColumn ? 2 : kTextColumn - tag.size(), ' ');
    // Every line is indented by the width of the tag, then the first line's indent, exactly as
    // long, is replaced by the tag itself.
    const std::string text = Indented(option.text, tag.size());
    return tag + text.substr(tag.size());
}

std::string Usage(const Command& command, std::string_view arguments) {
    return std::string(command.name) + " " + std::string(arguments) + (command.options.empty() ? "" : " [OPTIONS]");
}

// True only when the whole text is one finite number: from_chars would stop quietly at the x of
// "5x", and it accepts "inf" and "nan". It ignores the locale, so the decimal sign is a point
// everywhere. `value` counts only when the result is true.
bool ParseNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc{} && result.ptr == end && std::isfinite(value);
}

// A whole number from `low` to `high`.
std::optional<int> ParseWhole(const std::string& text, int low, int high) {
    // Going through a double lets "64.0" and "1e3" pass as whole numbers. The range is tested
    // before the cast, so the cast to int cannot overflow.
    double number = 0;
    if (!ParseNumber(text, number) || number < low || number > high || number != std::floor(number)) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

// Sets the option `name` from `value`; the reason when the value is bad.
std::optional<std::string> SetOption(CommandLine& line, std::string_view name, const std::string& value) {
    double number = 0;
    if (name == "--opl") {
        if (value != "nuked" && value != "fast") return "expected nuked or fast, not '" + value + "'";
        line.opl = value;
    } else if (name == "--seconds") {
        if (!ParseNumber(value, number) || number <= 0 || number > kMaxSeconds) {
            return "expected a number above 0, at most 3600, not '" + value + "'";
        }
        line.seconds = number;
    } else if (name == "--fade-at") {
        // Zero is allowed here, unlike for --seconds: a fade may begin at once, but music of no
        // length is refused.
        if (!ParseNumber(value, number) || number < 0 || number > kMaxSeconds) {
            return "expected seconds from 0 to 3600, not '" + value + "'";
        }
        line.fadeAt = number;
    } else if (name == "--rate") {
        line.rate = ParseWhole(value, kMinRate, kMaxRate);
        if (!line.rate) return "expected a whole number of Hz from 8000 to 192000, not '" + value + "'";
    } else if (name == "--loops") {
        line.loops = ParseWhole(value, 1, kMaxLoops);
        if (!line.loops) return "expected a whole number from 1 to 100, not '" + value + "'";
    } else if (name == "--mute" || name == "--solo") {
        const auto channels = ParseChannels(value);
        if (!channels) return "expected channels 0-8 and ranges such as 0,2-4, not '" + value + "'";
        // Both options add to one set, so their order does not matter: --solo 0-2 mutes 3-8,
        // --mute 1 adds 1, and 0 and 2 are left. Two --solo leave only the channels named by both.
        line.muted |= name == "--mute" ? *channels : ~*channels;
    } else if (name == "-o") {
        if (value.empty()) return std::string("expected a folder");
        line.outputDir = value;
    } else if (name == "--format") {
        const RenderFormat* format = RenderFormatNamed(value);
        if (format == nullptr) return "expected one of " + RenderExtensions() + ", not '" + value + "'";
        // Keeps the spelling of the format table, not the one typed.
        line.format = std::string(format->extension);
    } else if (name == "--start") {
        line.start = ParseWhole(value, 0, formats::hsc::kSongPositions - 1);
        if (!line.start) return "expected a song position from 0 to 49, not '" + value + "'";
    } else {
        // What is left is --ticks. An option added to kOptions without a branch above would end up
        // here and set the ticks.
        line.ticks = ParseWhole(value, 0, kMaxTicks);
        if (!line.ticks) return "expected a whole number 0-1000000, not '" + value + "'";
    }
    return std::nullopt;
}

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// A lone "-" is a file argument: standard output.
bool IsOption(std::string_view arg) { return arg.starts_with("-") && arg != "-"; }

// --help (or -h) anywhere, or the command help: the help of the command
// named first (after "help"), an unknown one refused.
std::optional<CommandLine> ParseHelp(std::span<const std::string> args, std::string& error) {
    CommandLine line;
    line.help = true;
    bool afterHelp = false;
    for (const std::string& arg : args) {
        // Options are passed over unchecked, so a mistake in one does not keep the user from the
        // help.
        if (IsOption(arg)) continue;
        // Only the first "help" is the request itself; in "help help" the second is looked up as
        // the command asked about.
        if (arg == "help" && !afterHelp) {
            afterHelp = true;
            continue;
        }
        if (FindCommand(arg) == nullptr) {
            error = arg + ": unknown command";
            return std::nullopt;
        }
        line.command = arg;
        // The rest is not looked at: in "play x.hsc --help" the file name would otherwise be
        // refused as an unknown command.
        break;
    }
    return line;
}

}  // namespace

// A name that is empty, unknown or "help" gets the general text with every command and option; the
// others get their own usage, description and options.
std::string HelpText(const std::string& name) {
    const Command* command = FindCommand(name);
    if (command != nullptr && command->name != "help") {
        std::string text = "usage: hsctool " + Usage(*command, command->arguments) + "\n";
        if (!command->otherUsage.empty()) text += "       hsctool " + Usage(*command, command->otherUsage) + "\n";
        text += "\n";
        std::string description(command->text);
        // The tables start their texts in lower case for the general list; here the text stands as
        // a sentence. The cast to unsigned char is needed because toupper is undefined for
        // negative values.
        description[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(description[0])));
        text += description + (description.ends_with(".") ? "\n" : ".\n");
        text += "\nOptions:\n";
        // FindOption's result is used unchecked, so each name in a command's list must be in
        // kOptions.
        for (const std::string_view option : command->options) text += OptionHelp(*FindOption(option));
        return text + OptionHelp(kHelpOption);
    }
    std::string text = "usage: hsctool COMMAND ARGS [OPTIONS]\n       hsctool help [COMMAND]\n\n";
    text += std::string(kIntroduction) + "\nCommands:\n";
    for (const Command& c : Commands()) text += "  " + Usage(c, c.arguments) + "\n" + Indented(c.text, 6);
    text += "\nOptions:\n";
    for (const Option& option : kOptions) text += OptionHelp(option);
    text += OptionHelp(kVersionOption) + OptionHelp(kHelpOption);
    return text + "\n" + std::string(kClosing);
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    // The first of --help and --version decides, whatever else is given.
    for (const std::string& arg : args) {
        // So "render --opl x --help" shows render's help and says nothing of the bad value.
        if (IsHelp(arg)) return ParseHelp(args, error);
        if (arg == "--version") {
            CommandLine line;
            line.version = true;
            return line;
        }
    }
    if (!args.empty() && args[0] == "help") {
        // The count includes the word "help" itself, hence more than 2 here and one less in the
        // message.
        if (args.size() > 2) {
            error = "help: takes [COMMAND], got " + std::to_string(args.size() - 1) + " arguments";
            return std::nullopt;
        }
        return ParseHelp(args, error);
    }
    CommandLine line;
    // The options met, kept until the command is known: in "--rate 8000 play x.hsc" the rate is
    // parsed first, and only the check after the loop can tell that play does not take it.
    std::vector<std::string_view> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (IsOption(arg)) {
            // --name value and --name=value.
            const auto equals = arg.find('=');
            // Without an equals sign `equals` is npos, and substr then gives the whole argument.
            const std::string name = arg.substr(0, equals);
            const Option* option = FindOption(name);
            if (option == nullptr) {
                error = name + ": unknown option";
                return std::nullopt;
            }
            const std::optional<std::string_view> value = app_common::OptionValue(args, i, equals);
            if (!value) {
                error = name + ": needs a value";
                return std::nullopt;
            }
            if (const auto bad = SetOption(line, option->name, std::string(*value))) {
                error = name + ": " + *bad;
                return std::nullopt;
            }
            // Views the name in kOptions, which lasts; the local `name` is gone after this round
            // and would leave the view dangling.
            given.push_back(option->name);
            continue;
        }
        if (line.command.empty()) {
            line.command = arg;
        } else {
            line.files.push_back(arg);
        }
    }
    if (line.command.empty()) {
        error = "no command";
        return std::nullopt;
    }
    const Command* command = FindCommand(line.command);
    if (command == nullptr) {
        error = line.command + ": unknown command";
        return std::nullopt;
    }
    const int files = static_cast<int>(line.files.size());
    // With -o any number of files above zero will do, so "render a.hsc b.hsc c.hsc -o out" passes
    // although render's maxFiles is 2. This has to be tested apart from the bounds below, which
    // belong to the form with OUT.
    if (line.outputDir && files == 0) {
        error = line.command + " -o: takes FILE.hsc..., got 0 file arguments";
        return std::nullopt;
    }
    if (!line.outputDir && (files < command->minFiles || files > command->maxFiles)) {
        error = line.command + ": takes " + std::string(command->arguments) + ", got " + std::to_string(files) +
                (files == 1 ? " file argument" : " file arguments");
        return std::nullopt;
    }
    // Options are matched to the command after the files are counted, so a command line wrong in
    // both ways is refused for its file count.
    for (const std::string_view name : given) {
        if (std::ranges::find(command->options, name) == command->options.end()) {
            error = std::string(name) + ": not taken by " + line.command;
            return std::nullopt;
        }
    }
    if (line.format && !line.outputDir) {
        error = "--format: only with -o (OUT's extension names its format)";
        return std::nullopt;
    }
    // Both would set where the music ends. --fade-at is not refused beside either of them here.
    if (line.loops && line.seconds) {
        error = "--loops and --seconds: give one length, not both";
        return std::nullopt;
    }
    return line;
}

}  // namespace hsctool
