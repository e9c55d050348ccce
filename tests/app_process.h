// Runs the built `intro` and `hsctool` in a scratch directory and reads what
// they wrote: exit status, standard output and error, summary fields, file
// headers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"

namespace app_test {

namespace fs = std::filesystem;

using test_support::Entries;
using test_support::Launch;
using test_support::Output;
using test_support::ReadFile;
using test_support::Result;
using test_support::ScratchDir;

inline const fs::path kIntro = QVN_BINARY_DIR "/app/intro";
inline const fs::path kHsctool = QVN_BINARY_DIR "/app/hsctool";

// "@/" in an argument stands for the scratch directory and a slash.
inline std::string Expand(std::string text, const ScratchDir& dir) {
    for (std::size_t at = text.find("@/"); at != std::string::npos; at = text.find("@/", at)) {
        text.replace(at, 1, dir.Path().string());
    }
    return text;
}

inline std::vector<std::string> Expand(const std::vector<std::string>& args, const ScratchDir& dir) {
    std::vector<std::string> expanded;
    for (const auto& arg : args) expanded.push_back(Expand(arg, dir));
    return expanded;
}

// Runs `program` with `args` in `dir` to its end, with what `launch` sets
// besides (its standard output and error are captured unless it says
// otherwise).
inline Result RunIn(const ScratchDir& dir, const fs::path& program, const std::vector<std::string>& args,
                    Launch launch = {}) {
    launch.argv = {program.string()};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.workingDirectory = dir.Path();
    return test_support::Run(launch);
}

inline Result RunIntro(const ScratchDir& dir, const std::vector<std::string>& args, Launch launch = {}) {
    return RunIn(dir, kIntro, args, std::move(launch));
}

// The same with a terminal (a pseudo-terminal) as standard input, output and
// error: Result::out is what the terminal showed.
inline Result RunOnTerminal(const ScratchDir& dir, const fs::path& program, const std::vector<std::string>& args,
                            Launch launch = {}) {
    launch.terminal = true;
    return RunIn(dir, program, args, std::move(launch));
}

// The raw text of a top-level field of the summary JSON ("true", "0", "\"exited\"").
inline std::optional<std::string> Field(const std::string& json, const std::string& name) {
    const std::regex pattern("\"" + name + "\": *([^,\\n}]+)");
    std::smatch match;
    if (!std::regex_search(json, match, pattern)) return std::nullopt;
    return match[1].str();
}

inline std::uint32_t Little(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

inline std::uint32_t Big(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

struct PngSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The size from the IHDR chunk, when the file starts as a PNG does.
inline std::optional<PngSize> ReadPngSize(const fs::path& path) {
    const std::string bytes = ReadFile(path);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) {
        return std::nullopt;
    }
    return PngSize{Big(bytes, 16), Big(bytes, 20)};
}

}  // namespace app_test
