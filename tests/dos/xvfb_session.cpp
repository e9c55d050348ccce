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

test_support::Launch Xdotool(const std::vector<std::string>& args, const std::string& display) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return {.argv = argv, .environment = {"DISPLAY=" + display}, .timeout = kToolTimeout};
}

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
        // -noreset: a client that disconnects (the readiness probe) must not
        // reset the server under DOSBox.
        auto server = std::make_unique<test_support::Process>(test_support::Launch{
            .argv = {"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
            .out = test_support::Output::AppendedTo(logDir / ("xvfb" + std::to_string(number) + ".log")),
            .err = test_support::Output::WithStandardOutput()});
        // Waits for the server: it is ready once a client can connect.
        const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
        bool ready = false;
        while (!ready && server->Running() && std::chrono::steady_clock::now() < deadline) {
            ready = test_support::Run(Xdotool({"getdisplaygeometry"}, display)).status == 0;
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
    // xdotool search exits with 1 while no window matches.
    const auto search = test_support::Run(Xdotool({"search", "--name", name}, display_));
    const auto end = search.out.find('\n');
    if (search.status != 0 || end == std::string::npos || end == 0) return std::nullopt;
    return search.out.substr(0, end);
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
    std::vector<std::string> args = {"keydown", "--window", window};
    args.insert(args.end(), keys.begin(), keys.end());
    args.insert(args.end(), {"keyup", "--window", window});
    args.insert(args.end(), keys.rbegin(), keys.rend());
    test_support::OutputOf(Xdotool(args, display_));
}

}  // namespace dostest
