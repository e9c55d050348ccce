// Where the window puts the picture: its first size on the display, and the
// picture's place, size and whole-number enlargement in any window.
#include <gtest/gtest.h>

#include "app/intro/window_layout.h"

namespace {

using app::Aspect;
using app::FitPicture;
using app::Layout;
using app::Size;

// Checks the window's geometry through two tables of cases, with no window or display opened.
// FitPicture is given an output size and an aspect and must return the picture's place, size and
// block enlargement. ChooseStartSize is given a requested scale and the display's usable area and
// must return the window's first size, with a note when the request could not be met. Every case
// names its exact expected numbers, so a change in rounding shows up here.
TEST(WindowLayout, ThePictureKeepsItsAspectCentredBetweenBlackBorders) {
    struct Case {
        const char* what;
        Size output;
        Aspect aspect;
        Layout expected;
    };
    // In full HD with square pixels, 1920 * 400 / 720 = 1066.7 gives 1067 rows, and (1080 - 1067)
    // / 2 leaves 6 above. Blocks round up: 1920 / 720 = 2.7 gives 3. In these cases the first flag
    // is true where the blocks give exactly the shown size, the second where x or y is not zero.
    const Case cases[] = {
        {"at scale 1", {720, 400}, Aspect::Square, {0, 0, {720, 400}, 1, 1, true, false}},
        {"at scale 2", {1440, 800}, Aspect::Square, {0, 0, {1440, 800}, 2, 2, true, false}},
        {"full HD, square pixels", {1920, 1080}, Aspect::Square, {0, 6, {1920, 1067}, 3, 3, false, true}},
        {"full HD, 4:3", {1920, 1080}, Aspect::Monitor, {240, 0, {1440, 1080}, 2, 3, false, true}},
        {"4:3 at 720 x 540", {720, 540}, Aspect::Monitor, {0, 0, {720, 540}, 1, 2, false, false}},
        {"a tall window", {800, 1000}, Aspect::Square, {0, 278, {800, 444}, 2, 2, false, true}},
        {"a wide window", {2000, 400}, Aspect::Square, {640, 0, {720, 400}, 1, 1, true, true}},
        {"4K, 4:3", {3840, 2160}, Aspect::Monitor, {480, 0, {2880, 2160}, 4, 6, false, true}},
        {"smaller than the picture", {360, 300}, Aspect::Square, {0, 50, {360, 200}, 1, 1, false, true}},
    };
    for (const Case& c : cases) {
        const Layout got = FitPicture(c.output, c.aspect);
        EXPECT_EQ(got, c.expected) << c.what << ": at " << got.x << "," << got.y << " " << got.shown.width << " x "
                                   << got.shown.height << " blocks " << got.blockWidth << " x " << got.blockHeight;
        // The whole-number step never leaves the smooth one to enlarge.
        EXPECT_GE(got.blockWidth * 720, got.shown.width) << c.what;
        EXPECT_GE(got.blockHeight * 400, got.shown.height) << c.what;
    }
}

TEST(WindowLayout, TheWindowStartsAtTheScaleThatFitsOrSaysWhyNot) {
    // Scale 2 fits at 1440 x 800 with square pixels, but at 4:3 it needs 1440 x 1080, more than
    // 1050 rows.
    const Size fullHd{1920, 1050};  // usable: without a panel
    struct Case {
        // 0 asks for the largest scale that fits; other values are a request that may be lowered.
        int scale;
        Aspect aspect;
        // With no value there is nothing to check against, so scale 3 stands as 2160 x 1200.
        std::optional<Size> usable;
        Size window;
        const char* note;  // a part of it; null: none
    };
    // When not even scale 1 fits, the picture shrinks and keeps its aspect: 624 * 400 / 720 =
    // 346.7 gives 347 rows.
    const Case cases[] = {
        {0, Aspect::Square, fullHd, {1440, 800}, nullptr},
        {0, Aspect::Monitor, fullHd, {720, 540}, nullptr},
        {1, Aspect::Square, fullHd, {720, 400}, nullptr},
        {2, Aspect::Square, fullHd, {1440, 800}, nullptr},
        {3, Aspect::Square, fullHd, {1440, 800}, "--scale 3 does not fit the display's 1920 x 1050 usable area; using --scale 2"},
        {2, Aspect::Monitor, fullHd, {720, 540}, "--scale 2 does not fit"},
        {0, Aspect::Square, Size{640, 480}, {624, 347}, "usable area is smaller than the picture"},
        {3, Aspect::Square, std::nullopt, {2160, 1200}, nullptr},
        // A title bar and borders take room too: 1080 rows do not take 2 x 540.
        {2, Aspect::Monitor, Size{1920, 1080}, {720, 540}, "--scale 2 does not fit the display's 1920 x 1080"},
        {2, Aspect::Square, Size{1920, 1080}, {1440, 800}, nullptr},
    };
    for (const Case& c : cases) {
        const auto start = app::ChooseStartSize(c.scale, c.aspect, c.usable, app::kWindowFrame);
        EXPECT_EQ(start.window, c.window) << "scale " << c.scale << ": " << start.window.width << " x " << start.window.height;
        if (c.note == nullptr) {
            EXPECT_FALSE(start.note) << *start.note;
        } else {
            // Must stop the test on failure, since the next line reads the note.
            ASSERT_TRUE(start.note) << "scale " << c.scale;
            EXPECT_NE(start.note->find(c.note), std::string::npos) << *start.note;
        }
    }
}

}  // namespace
