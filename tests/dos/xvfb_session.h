// A virtual X display of the test's own (Xvfb), for DOSBox runs that need a
// window: screenshots, the OPL capture and keys sent with xdotool.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace dostest {

using test_support::Milliseconds;

class XvfbSession {
public:
    // Starts Xvfb on a free display number; `logDir` receives its output.
    // Throws std::runtime_error when no display could be started.
    explicit XvfbSession(const std::filesystem::path& logDir);
    ~XvfbSession();

    const std::string& Display() const { return display_; }  // ":N"
    std::string Environment() const { return "DISPLAY=" + display_; }

    // The id of the first window whose name contains `name`; nullopt when
    // there is none.
    std::optional<std::string> FindWindow(const std::string& name) const;
    // The same, waiting up to `timeout` for it to appear; throws when it
    // does not.
    std::string WaitForWindow(const std::string& name, Milliseconds timeout) const;

    // Presses the keys together and lets them go in reverse order, as events
    // sent to `window` (xdotool keysym names: "ctrl", "alt", "F5", "space").
    void PressKeys(const std::string& window, const std::vector<std::string>& keys) const;

private:
    std::string display_;
    std::unique_ptr<test_support::Process> server_;
};

}  // namespace dostest
