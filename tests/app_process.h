// Runs the built `intro` program in a scratch directory and reads what it
// wrote: exit status, standard output and error, summary fields, file headers.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace app_test {

namespace fs = std::filesystem;

inline const fs::path kIntro = QVN_BINARY_DIR "/app/intro";

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A directory of its own for each use, removed afterwards.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name)
        : path_(fs::temp_directory_path() / ("intro_app_" + name + "_" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string Quoted(const std::string& arg) {
    std::string quoted = "'";
    for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline Result RunIntro(const ScratchDir& dir, const std::vector<std::string>& args) {
    std::string command = Quoted(kIntro.string());
    for (const auto& arg : args) {
        command += ' ';
        command += Quoted(arg);
    }
    const auto out = dir / "stdout.txt";
    const auto err = dir / "stderr.txt";
    command.append(" >").append(Quoted(out)).append(" 2>").append(Quoted(err)).append(" </dev/null");
    const int wait = std::system(command.c_str());
    Result result;
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    return result;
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
