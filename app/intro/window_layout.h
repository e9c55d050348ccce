// Where the window shows the picture: its starting size on the display,
// and, for any size of the window, the largest rectangle with the
// picture's aspect that fits, centred (the rest is black border). The
// picture is enlarged sharply: by whole numbers first (each pixel a block of
// pixels), then smoothly by what remains, so that every source pixel keeps
// the same size to within one display pixel.
#pragma once

#include <optional>
#include <string>

#include "app/intro/options.h"

namespace app {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// The picture as it is meant to be seen: 720 x 400 square pixels, or 720 x
// 540 as a VGA monitor's 4:3 showed it.
Size PictureSize(Aspect aspect);

struct StartSize {
    Size window;
    std::optional<std::string> note;  // why --scale was reduced
};

// The window's first size: the picture times `scale` (0: the largest whole
// number that fits), within the display's usable area `usable` (none when
// unknown) less `frame`, the window manager's title bar and borders; a scale
// that does not fit is reduced, with a note.
StartSize ChooseStartSize(int scale, Aspect aspect, std::optional<Size> usable, Size frame = {});

// Room left around a window for its title bar and borders.
inline constexpr Size kWindowFrame{16, 48};

struct Layout {
    int x = 0, y = 0;            // the picture's place in the output
    Size shown;                  // and its size there
    int blockWidth = 1;          // the whole-number enlargement of each 720 x 400 pixel,
    int blockHeight = 1;         // before the smooth step
    bool exact = false;          // the whole numbers alone give `shown`: no smooth step
    bool borders = false;        // some of the output is not the picture
    friend bool operator==(const Layout&, const Layout&) = default;
};

// Whole-number blocks at most this large (a 5K display at 4:3 needs 8).
inline constexpr int kMaxBlock = 8;

Layout FitPicture(Size output, Aspect aspect);

}  // namespace app
