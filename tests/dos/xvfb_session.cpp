#include "tests/dos/xvfb_session.h"

#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace dostest {
namespace {

// Display numbers tried, away from the common ones that desktops and other
// test runs use; each process starts at its own place in the range.
constexpr int kFirstDisplay = 140;
constexpr int kDisplayRange = 400;
constexpr int kAttempts = 20;
constexpr Milliseconds kStartTimeout(10000);
constexpr Milliseconds kToolTimeout(10000);
constexpr Milliseconds kPoll(20);

bool DisplayTaken(int number) {
    return std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock") ||
           std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number));
}

}  // namespace

XvfbSession::XvfbSession(const std::filesystem::path& logDir) {
    int number = kFirstDisplay + static_cast<int>(getpid() % kDisplayRange);
    for (int attempt = 0; attempt < kAttempts; ++attempt, ++number) {
        if (DisplayTaken(number)) continue;
        // Built in two steps: GCC 12 warns falsely on ":" + std::string (bug 105329).
        std::string display = ":";
        display += std::to_string(number);
        Launch launch;
        // -noreset: a client that disconnects (the readiness probe) must not
        // reset the server under DOSBox.
        launch.argv = {"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"};
        launch.output = logDir / ("xvfb" + std::to_string(number) + ".log");
        auto server = std::make_unique<Process>(launch);
        // Waits for the server: it is ready once a client can connect.
        const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
        bool ready = false;
        while (!ready && server->Running() && std::chrono::steady_clock::now() < deadline) {
            Launch probe{{"xdotool", "getdisplaygeometry"}, {"DISPLAY=" + display}, {}, {}, {}, {}};
            ready = RunProcess(probe, kToolTimeout) == 0;
            if (!ready) std::this_thread::sleep_for(kPoll);
        }
        if (ready) {
            display_ = display;
            server_ = std::move(server);
            return;
        }
        // Another run took this number first, or the server failed: next one.
    }
    throw std::runtime_error("could not start Xvfb (logs in " + logDir.string() + ")");
}

XvfbSession::~XvfbSession() = default;  // the Process ends the server

std::optional<std::string> XvfbSession::FindWindow(const std::string& name) const {
    try {
        const std::string ids = ProcessOutput({"xdotool", "search", "--name", name}, {Environment()}, kToolTimeout);
        const auto end = ids.find('\n');
        if (end != std::string::npos && end > 0) return ids.substr(0, end);
    } catch (const std::runtime_error&) {
        // xdotool search exits with 1 while no window matches.
    }
    return std::nullopt;
}

std::string XvfbSession::WaitForWindow(const std::string& name, Milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto window = FindWindow(name)) return *window;
        if (std::chrono::steady_clock::now() >= deadline) {
            throw std::runtime_error("no window named " + name + " on " + display_);
        }
        std::this_thread::sleep_for(kPoll);  // waiting for DOSBox to open its window
    }
}

void XvfbSession::PressKeys(const std::string& window, const std::vector<std::string>& keys) const {
    std::vector<std::string> argv = {"xdotool", "keydown", "--window", window};
    argv.insert(argv.end(), keys.begin(), keys.end());
    argv.insert(argv.end(), {"keyup", "--window", window});
    argv.insert(argv.end(), keys.rbegin(), keys.rend());
    ProcessOutput(argv, {Environment()}, kToolTimeout);
}

}  // namespace dostest
