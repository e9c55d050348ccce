#include "app/hsctool/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "app/hsctool/render_format.h"  // the rates

namespace hsctool {

const char* const kUsage =
    "usage: hsctool COMMAND ARGS [OPTIONS]\n"
    "\n"
    "Works on HSC-Tracker modules; the playing commands run the intro's music\n"
    "component on a simulated PC.\n"
    "\n"
    "  play FILE.hsc [--seconds S] [--fade-at S] [--opl nuked|fast]\n"
    "      play the module through the sound device in real time, showing the\n"
    "      song position, row and time; Ctrl-C stops it with the chip silenced.\n"
    "      Default: until stopped.\n"
    "  render FILE.hsc OUT [--seconds S] [--fade-at S] [--rate HZ] [--opl nuked|fast]\n"
    "      play the module and write the OPL2 output, in the format OUT's\n"
    "      extension names: .wav (16 bit, 49716 Hz), .flac (49716 Hz), .ogg\n"
    "      (Vorbis), .opus, .mp3 (48000 Hz), all mono; or the chip's register\n"
    "      writes as .vgm (VGM 1.51, YM3812) or .dro (DOSBox raw OPL 2.0).\n"
    "      OUT - is WAV on standard output. --rate resamples the sound: 8000\n"
    "      to 192000 Hz; Opus takes 8000, 12000, 16000, 24000 and 48000, MP3\n"
    "      the MPEG rates from 8000 to 48000. Default length: one pass of the\n"
    "      song, from position 0 until a position repeats (at most 600 s), or\n"
    "      with --fade-at until the fade has ended; a VGM file of one pass\n"
    "      loops to where the song repeats. Default core: nuked. Shows its\n"
    "      progress on a terminal.\n"
    "  trace FILE.hsc [--ticks N]\n"
    "      print the register writes: 'tick 0' and those of StartMusic, then\n"
    "      'tick K' and those of the K-th timer tick, one 'RR VV' (hex) a line.\n"
    "      Default: 64 ticks.\n"
    "  build SCORE OUT.hsc\n"
    "      build a module from a text score\n"
    "  dump FILE.hsc\n"
    "      print a module as a text score\n"
    "  info FILE.hsc\n"
    "      size, patterns, order list, and which patterns, channels and\n"
    "      instruments the song uses\n"
    "  bench FILE.hsc [--seconds S]\n"
    "      seconds of music rendered per second of wall time with each core\n"
    "      (default 60 s of music), and the tick handler's OPL writes and host\n"
    "      time per tick\n"
    "\n"
    "  --fade-at S   start the music component's fade (63 ticks, 3.5 s) at S\n"
    "                seconds, so that the music ends faded instead of cut\n"
    "  --version     name, version and the OPL2 cores\n"
    "  -h, --help    this text\n"
    "\n"
    "Every FILE.hsc is checked first: a file that is not a playable module\n"
    "(wrong size, a song position that leads only to jumps and end marks, a\n"
    "pattern beyond the file on the song's path) is refused. Output files are\n"
    "written whole or not at all: under a temporary name, renamed at the end;\n"
    "an output that is the input file is refused. Ctrl-C stops a render: a\n"
    "file is left as it was, standard output keeps the WAV so far.\n"
    "Exit status: 0 done, 1 bad file or failed command (a write that failed\n"
    "too), 2 usage error or an output file that cannot be written or is the\n"
    "input, 128 + N stopped by signal N.\n";

namespace {

constexpr double kMaxSeconds = 3600;
constexpr int kMaxTicks = 1000000;

struct Command {
    int files;
    const char* arguments;  // as the usage names them
    std::set<std::string> options;
};

const std::map<std::string, Command>& Commands() {
    static const std::map<std::string, Command> kCommands = {
        {"play", {1, "FILE.hsc", {"--seconds", "--fade-at", "--opl"}}},
        {"render", {2, "FILE.hsc OUT", {"--seconds", "--fade-at", "--opl", "--rate"}}},
        {"trace", {1, "FILE.hsc", {"--ticks"}}},
        {"build", {2, "SCORE OUT.hsc", {}}},
        {"dump", {1, "FILE.hsc", {}}},
        {"info", {1, "FILE.hsc", {}}},
        {"bench", {1, "FILE.hsc", {"--seconds"}}},
    };
    return kCommands;
}

const std::set<std::string> kValueOptions = {"--seconds", "--fade-at", "--ticks", "--opl", "--rate"};

bool ParseNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc{} && result.ptr == end && std::isfinite(value);
}

// Sets the option `name` from `value`; the reason when the value is bad.
std::optional<std::string> SetOption(CommandLine& line, const std::string& name, const std::string& value) {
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
        if (!ParseNumber(value, number) || number < 0 || number > kMaxSeconds) {
            return "expected seconds from 0 to 3600, not '" + value + "'";
        }
        line.fadeAt = number;
    } else if (name == "--rate") {
        if (!ParseNumber(value, number) || number < kMinRate || number > kMaxRate || number != std::floor(number)) {
            return "expected a whole number of Hz from 8000 to 192000, not '" + value + "'";
        }
        line.rate = static_cast<int>(number);
    } else {
        if (!ParseNumber(value, number) || number < 0 || number > kMaxTicks || number != std::floor(number)) {
            return "expected a whole number 0-1000000, not '" + value + "'";
        }
        line.ticks = static_cast<int>(number);
    }
    return std::nullopt;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine line;
    std::vector<std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            line.help = true;
            return line;
        }
        if (arg == "--version") {
            line.version = true;
            return line;
        }
        // A lone "-" is a file argument: standard output.
        if (arg.starts_with("-") && arg != "-") {
            // --name value and --name=value.
            const auto equals = arg.find('=');
            const std::string name = arg.substr(0, equals);
            if (!kValueOptions.contains(name)) {
                error = name + ": unknown option";
                return std::nullopt;
            }
            std::string value;
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                error = name + ": needs a value";
                return std::nullopt;
            }
            if (const auto bad = SetOption(line, name, value)) {
                error = name + ": " + *bad;
                return std::nullopt;
            }
            given.push_back(name);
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
    const auto known = Commands().find(line.command);
    if (known == Commands().end()) {
        error = line.command + ": unknown command";
        return std::nullopt;
    }
    const Command& command = known->second;
    if (static_cast<int>(line.files.size()) != command.files) {
        error = line.command + ": takes " + command.arguments + ", got " + std::to_string(line.files.size()) +
                (line.files.size() == 1 ? " file argument" : " file arguments");
        return std::nullopt;
    }
    for (const std::string& name : given) {
        if (!command.options.contains(name)) {
            error = name + ": not taken by " + line.command;
            return std::nullopt;
        }
    }
    return line;
}

}  // namespace hsctool
