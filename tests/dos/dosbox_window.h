// DOSBox in a window on an Xvfb display of the run's own: keys sent to it and
// screenshots (Ctrl+F5) read back from its captures folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/dos/dosbox_runner.h"
#include "tests/dos/png_image.h"
#include "tests/dos/xvfb_session.h"

namespace dostest {

class DosBoxWindow {
public:
    // Starts the display and DOSBox on it, and waits for the window and
    // then until DOSBox takes keys; throws when the window does not come.
    explicit DosBoxWindow(DosBox& dosbox);

    // Sends the keys; false when DOSBox has ended. DOSBox may make a new
    // window when the emulated screen changes mode: keys that find the
    // window gone go to the new one.
    bool Press(const std::vector<std::string>& keys);
    // Sends the keys of a toggle (a capture key) until DOSBox's log shows
    // `logged`, waiting long enough after each press that a second press
    // taken too would not toggle it back; false when it never showed.
    bool PressUntilLogged(const std::vector<std::string>& keys, const std::string& logged);
    // Takes a screenshot and reads it; nullopt when none arrived in time.
    std::optional<RgbImage> Screenshot();
    // Asks for a screenshot without waiting for it.
    bool RequestScreenshot() { return Press({"ctrl", "F5"}); }

private:
    XvfbSession display_;
    DosBox& dosbox_;
    std::string window_;
};

}  // namespace dostest
