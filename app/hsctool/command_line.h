// hsctool's command line: a command, its file arguments and its options,
// and the help that describes them.
#pragma once

#include <optional>

#include "app/hsctool/channel_mute.h"
#include <string>
#include <vector>

namespace hsctool {

struct CommandLine {
    std::string command;  // empty with --help alone: the general help
    std::vector<std::string> files;
    std::optional<double> seconds;  // --seconds S
    std::optional<int> ticks;       // --ticks N
    std::string opl = "nuked";      // --opl nuked|fast
    std::optional<double> fadeAt;   // --fade-at S
    std::optional<int> rate;        // --rate HZ
    std::optional<int> loops;       // --loops N
    std::optional<int> start;       // --start POS
    Channels muted;                 // --mute CH, all but --solo CH
    std::optional<std::string> outputDir;  // -o DIR: render's files are all inputs
    std::optional<std::string> format;     // --format EXT, with -o: ".flac"
    bool help = false;              // --help, -h, help [COMMAND]: `command`'s help
    bool version = false;
};

// On a usage error: nullopt and `error` says what is wrong, naming the
// option or command at fault, in one line.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

// `command`'s own help (usage, what it does, the options it takes), or with
// an empty `command` the whole help, every command's and every option's.
std::string HelpText(const std::string& command);

}  // namespace hsctool
