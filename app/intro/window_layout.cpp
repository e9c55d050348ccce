/*
 * Works out in whole pixels how large the window starts and where the picture goes in it.
 * ChooseStartSize turns --scale and the display's usable area into a window size, and falls back
 * on FitPicture when not even one whole copy fits. FitPicture takes any output size and gives the
 * centred rectangle, then the blocks for the sharp enlargement. Both get the proportions from
 * PictureSize, and nothing is kept between calls.
 */
#include "app/intro/window_layout.h"

#include <algorithm>
#include <cstdio>

#include "sim/frame.h"

namespace app {
namespace {

// The monitor's 4:3 over the frame's 720 columns.
constexpr int kMonitorHeight = sim::Frame::kWidth * 3 / 4;

// Rounds up, for a not negative and b positive: 1000 over 720 gives 1719 / 720 = 2.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

Size PictureSize(Aspect aspect) {
    return {sim::Frame::kWidth, aspect == Aspect::Monitor ? kMonitorHeight : sim::Frame::kHeight};
}

StartSize ChooseStartSize(int scale, Aspect aspect, std::optional<Size> usableArea, Size frame) {
    const Size picture = PictureSize(aspect);
    // An area no larger than the frame counts as unknown: the scale is then taken unchecked, with
    // 0 as 1. Past this test at least 1 x 1 is left.
    if (!usableArea || usableArea->width <= frame.width || usableArea->height <= frame.height) {
        return {{picture.width * std::max(scale, 1), picture.height * std::max(scale, 1)}, {}};
    }
    const std::optional<Size> usable = Size{usableArea->width - frame.width, usableArea->height - frame.height};
    // A 1920 x 1080 area less 16 x 48 leaves 1904 x 1032: 720 x 400 fits twice, 720 x 540 only
    // once.
    const int fitting = std::min(usable->width / picture.width, usable->height / picture.height);
    if (fitting < 1) {
        // Not even once: the largest size with the picture's aspect that fits.
        const Layout fit = FitPicture(*usable, aspect);
        char text[160];
        std::snprintf(text, sizeof text, "the display's %d x %d usable area is smaller than the picture; the window starts at %d x %d",
                      usableArea->width, usableArea->height, fit.shown.width, fit.shown.height);
        return {fit.shown, std::string(text)};
    }
    if (scale == 0) return {{picture.width * fitting, picture.height * fitting}, {}};
    if (scale <= fitting) return {{picture.width * scale, picture.height * scale}, {}};
    char text[160];
    std::snprintf(text, sizeof text, "--scale %d does not fit the display's %d x %d usable area; using --scale %d", scale,
                  usableArea->width, usableArea->height, fitting);
    return {{picture.width * fitting, picture.height * fitting}, std::string(text)};
}

Layout FitPicture(Size output, Aspect aspect) {
    const Size picture = PictureSize(aspect);
    Layout layout;
    if (output.width <= 0 || output.height <= 0) return layout;
    // The full width or the full height, whichever leaves the other inside.
    if (static_cast<long>(output.width) * picture.height <= static_cast<long>(output.height) * picture.width) {
        // Half the divisor is added to round to the nearest: 1000 x 700 with the 720 x 400 picture
        // gives (400000 + 360) / 720 = 556 rows, and y is then 72.
        layout.shown = {output.width,
                        static_cast<int>((static_cast<long>(output.width) * picture.height + picture.width / 2) / picture.width)};
    } else {
        layout.shown = {static_cast<int>((static_cast<long>(output.height) * picture.width + picture.height / 2) / picture.height),
                        output.height};
    }
    layout.shown.width = std::clamp(layout.shown.width, 1, output.width);
    layout.shown.height = std::clamp(layout.shown.height, 1, output.height);
    layout.x = (output.width - layout.shown.width) / 2;
    layout.y = (output.height - layout.shown.height) / 2;
    layout.borders = layout.shown != output;
    // Blocks at least as large as the shown pixels, so that the smooth step
    // only ever makes the picture smaller (sharper than enlarging it).
    layout.blockWidth = std::clamp(CeilDiv(layout.shown.width, sim::Frame::kWidth), 1, kMaxBlock);
    layout.blockHeight = std::clamp(CeilDiv(layout.shown.height, sim::Frame::kHeight), 1, kMaxBlock);
    // 1440 x 800 is exact with 2 x 2 blocks; 720 x 540 is not, since its blocks are 1 x 2 and 2 x
    // 400 is 800.
    layout.exact = layout.shown.width == layout.blockWidth * sim::Frame::kWidth &&
                   layout.shown.height == layout.blockHeight * sim::Frame::kHeight;
    return layout;
}

}  // namespace app
