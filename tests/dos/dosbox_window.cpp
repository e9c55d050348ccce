#include "tests/dos/dosbox_window.h"

#include <stdexcept>
#include <thread>

namespace dostest {
namespace {

constexpr Milliseconds kWindowTimeout(20000);
constexpr Milliseconds kScreenshotTimeout(5000);
constexpr Milliseconds kPoll(20);
// A toggle key is sent up to 3 times, each time with 5 s for DOSBox to take it.
constexpr int kToggleAttempts = 3;
constexpr Milliseconds kToggleTimeout(5000);
// DOSBox drops keys sent right after its window appears: the first capture
// key worked 1.5 s later.
constexpr Milliseconds kKeysReadyAfterWindow(1500);

}  // namespace

DosBoxWindow::DosBoxWindow(DosBox& dosbox) : display_(dosbox.Folder()), dosbox_(dosbox) {
    dosbox_.Start(&display_);
    window_ = display_.WaitForWindow("DOSBox", kWindowTimeout);
    std::this_thread::sleep_for(kKeysReadyAfterWindow);
}

bool DosBoxWindow::Press(const std::vector<std::string>& keys) {
    const auto deadline = std::chrono::steady_clock::now() + kWindowTimeout;
    for (;;) {
        try {
            display_.PressKeys(window_, keys);
            return true;
        } catch (const std::runtime_error&) {
            // The window is gone: DOSBox has made a new one or is ending.
        }
        for (;;) {
            if (!dosbox_.Running()) return false;
            if (auto window = display_.FindWindow("DOSBox")) {
                window_ = *window;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                throw std::runtime_error("DOSBox runs without a window");
            }
            std::this_thread::sleep_for(kPoll);  // waiting for DOSBox's new window
        }
    }
}

bool DosBoxWindow::PressUntilLogged(const std::vector<std::string>& keys, const std::string& logged) {
    for (int attempt = 0; attempt < kToggleAttempts; ++attempt) {
        if (!Press(keys)) return false;
        const auto deadline = std::chrono::steady_clock::now() + kToggleTimeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (dosbox_.Log().find(logged) != std::string::npos) return true;
            std::this_thread::sleep_for(kPoll);  // waiting for DOSBox to take the key
        }
    }
    return false;
}

std::optional<RgbImage> DosBoxWindow::Screenshot() {
    const std::size_t before = dosbox_.CaptureFiles(".png").size();
    if (!RequestScreenshot()) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + kScreenshotTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Waits for DOSBox to write the picture; it may still be writing it.
        std::this_thread::sleep_for(kPoll);
        const auto files = dosbox_.CaptureFiles(".png");
        if (files.size() <= before) continue;
        try {
            return ReadPng(files.back());
        } catch (const std::runtime_error&) {
            // Not complete yet.
        }
    }
    return std::nullopt;
}

}  // namespace dostest
