// Runs the built `intro` program in a scratch directory and reads what it
// wrote: exit status, standard output and error, summary fields, file headers.
// Spawn starts either program with its standard output and limits set up as
// a test needs (closed, a full device, a file size limit).
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cerrno>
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
inline const fs::path kHsctool = QVN_BINARY_DIR "/app/hsctool";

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

// How a spawned program runs: its standard output and error go to files
// (or /dev/full), standard output may be closed.
struct Launch {
    fs::path program;
    std::vector<std::string> args;
    std::string out;            // file for standard output
    std::string err;            // file for standard error
    bool closeOut = false;      // standard output closed instead
    long fileSizeLimit = -1;    // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored (writes past it fail: EFBIG)
    int keepDescriptor = -1;    // inherited by the program (e.g. a pipe's write end)
};

// Starts the program with no signal blocked or ignored; its standard input
// is /dev/null.
inline pid_t Spawn(const Launch& launch) {
    std::vector<std::string> words = {launch.program.string()};
    words.insert(words.end(), launch.args.begin(), launch.args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // The child: only async-signal-safe calls until exec.
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = launch.closeOut ? -1 : ::open(launch.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(launch.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || err < 0 || (!launch.closeOut && out < 0)) ::_exit(126);
    ::dup2(in, 0);
    if (launch.closeOut) ::close(1);
    else ::dup2(out, 1);
    ::dup2(err, 2);
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != launch.keepDescriptor) ::close(fd);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    if (launch.fileSizeLimit >= 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(launch.fileSizeLimit), static_cast<rlim_t>(launch.fileSizeLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// The exit status, or 128 + the signal that ended the program.
inline int WaitFor(pid_t pid) {
    int wait = 0;
    while (::waitpid(pid, &wait, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(wait) ? WEXITSTATUS(wait) : WIFSIGNALED(wait) ? 128 + WTERMSIG(wait) : -1;
}

// Runs to the end; `out` and `err` default to files in `dir`.
inline Result Run(const ScratchDir& dir, Launch launch) {
    if (launch.out.empty()) launch.out = dir / "stdout.txt";
    if (launch.err.empty()) launch.err = dir / "stderr.txt";
    Result result;
    result.status = WaitFor(Spawn(launch));
    if (!launch.closeOut && fs::is_regular_file(launch.out)) result.out = ReadFile(launch.out);
    result.err = ReadFile(launch.err);
    return result;
}

// Runs `program` with a terminal (a pseudo-terminal) as its standard input,
// output and error, in `dir`: what the terminal showed, and the status.
inline Result RunOnTerminal(const fs::path& dir, const fs::path& program, const std::vector<std::string>& args) {
    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Result result;
    if (pid < 0) return result;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // EIO once the program has ended and closed its side
        result.out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(terminal);
    result.status = WaitFor(pid);
    return result;
}

// Every entry of `dir` (hidden ones too), for checks that nothing was left behind.
inline std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
