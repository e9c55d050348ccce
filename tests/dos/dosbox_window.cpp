#include "tests/dos/dosbox_window.h"

#include <stdexcept>
#include <thread>

namespace dostest {
namespace {

constexpr Milliseconds kWindowTimeout(20000);
constexpr Milliseconds kScreenshotTimeout(5000);
constexpr Milliseconds kPoll(20);

}  // namespace

DosBoxWindow::DosBoxWindow(const XvfbSession& display, DosBox& dosbox)
    : display_(display), dosbox_(dosbox), window_(display.WaitForWindow("DOSBox", kWindowTimeout)) {}

bool DosBoxWindow::Press(const std::vector<std::string>& keys) {
    try {
        display_.PressKeys(window_, keys);
        return true;
    } catch (const std::runtime_error&) {
        if (!dosbox_.Running()) return false;
    }
    window_ = display_.WaitForWindow("DOSBox", kWindowTimeout);
    display_.PressKeys(window_, keys);
    return true;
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
