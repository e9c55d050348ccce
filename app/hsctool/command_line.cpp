#include "app/hsctool/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace hsctool {

const char* const kUsage =
    "usage: hsctool COMMAND ARGS [OPTIONS]\n"
    "\n"
    "Works on HSC-Tracker modules; the playing commands run the intro's music\n"
    "component on a simulated PC.\n"
    "\n"
    "  render FILE.hsc OUT.wav [--seconds S] [--opl nuked|fast]\n"
    "      play the module and write the OPL2 output as WAV (49716 Hz, mono,\n"
    "      16 bit). Default length: one pass of the song, from position 0 until\n"
    "      a position repeats (at most 600 s). Default core: nuked.\n"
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
    "Every FILE.hsc is checked first: a file that is not a playable module\n"
    "(wrong size, a song position that leads only to jumps and end marks, a\n"
    "pattern beyond the file on the song's path) is refused. Output files are\n"
    "written whole or not at all: under a temporary name, renamed at the end.\n"
    "Exit status: 0 done, 1 bad file or failed command (a write that failed\n"
    "too), 2 usage error or an output file that cannot be written.\n";

namespace {

constexpr double kMaxSeconds = 3600;
constexpr int kMaxTicks = 1000000;

const std::map<std::string, int> kFileCount = {
    {"render", 2}, {"trace", 1}, {"build", 2}, {"dump", 1}, {"info", 1}, {"bench", 1}};

bool ParseNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc{} && result.ptr == end && std::isfinite(value);
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            line.help = true;
            return line;
        }
        if (arg == "--seconds" || arg == "--ticks" || arg == "--opl") {
            if (i + 1 == args.size()) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            const std::string& value = args[++i];
            double number = 0;
            if (arg == "--opl") {
                if (value != "nuked" && value != "fast") {
                    error = "--opl takes nuked or fast, not '" + value + "'";
                    return std::nullopt;
                }
                line.opl = value;
            } else if (arg == "--seconds") {
                if (!ParseNumber(value, number) || number <= 0 || number > kMaxSeconds) {
                    error = "--seconds takes a number above 0, at most 3600, not '" + value + "'";
                    return std::nullopt;
                }
                line.seconds = number;
            } else {
                if (!ParseNumber(value, number) || number < 0 || number > kMaxTicks ||
                    number != std::floor(number)) {
                    error = "--ticks takes a whole number 0-1000000, not '" + value + "'";
                    return std::nullopt;
                }
                line.ticks = static_cast<int>(number);
            }
            continue;
        }
        if (arg.starts_with("--")) {
            error = "unknown option " + arg;
            return std::nullopt;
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
    const auto known = kFileCount.find(line.command);
    if (known == kFileCount.end()) {
        error = "unknown command " + line.command;
        return std::nullopt;
    }
    if (static_cast<int>(line.files.size()) != known->second) {
        error = line.command + " takes " + std::to_string(known->second) + " file argument" +
                (known->second == 1 ? "" : "s");
        return std::nullopt;
    }
    const bool seconds = line.command == "render" || line.command == "bench";
    if ((line.seconds && !seconds) || (line.ticks && line.command != "trace") ||
        (args.end() != std::find(args.begin(), args.end(), "--opl") && line.command != "render")) {
        error = "option not taken by " + line.command;
        return std::nullopt;
    }
    return line;
}

}  // namespace hsctool
