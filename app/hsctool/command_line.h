// hsctool's command line: a command, its file arguments and its options.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace hsctool {

struct CommandLine {
    std::string command;
    std::vector<std::string> files;
    std::optional<double> seconds;  // --seconds S
    std::optional<int> ticks;       // --ticks N
    std::string opl = "nuked";      // --opl nuked|fast
    std::optional<double> fadeAt;   // --fade-at S
    std::optional<int> rate;        // --rate HZ
    bool help = false;
    bool version = false;
};

// On a usage error: nullopt and `error` says what is wrong, naming the
// option or command at fault, in one line.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

extern const char* const kUsage;

}  // namespace hsctool
