/*
 * Packs 8-bit RGB pictures into RGB565 frames, finds where two frames differ, and looks for colour
 * or white. Pictures go through ToRgb565 before CompareLines, whose result Describe turns into a
 * test message. Both colour checks use one threshold on the 8-bit scale.
 */
#include "tests/dos/frame_compare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace dostest {
namespace {

// A grey through RGB565 can differ between channels by one 5-bit step (8
// in 8 bits); colour from the bars differs by far more.
constexpr int kColourSpread = 24;

// Channels print in their own units, so white reads (31,63,31).
std::string Rgb565Text(std::uint16_t pixel) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d,%d)", pixel >> 11, (pixel >> 5) & 0x3F, pixel & 0x1F);
    return text;
}

// The spread must exceed the limit: (24,0,0) is still grey, (32,0,0) is colour.
bool IsColour(int red, int green, int blue) {
    const auto [low, high] = std::minmax({red, green, blue});
    return high - low > kColourSpread;
}

}  // namespace

Rgb565Frame ToRgb565(const RgbImage& image) {
    Rgb565Frame frame;
    frame.width = image.width;
    frame.height = image.height;
    frame.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        const std::uint8_t* p = &image.rgb[3 * i];
        // Low bits are cut off, not rounded: (255,128,7) gives 31, 32 and 0, packed as 0xFC00.
        frame.pixels[i] = static_cast<std::uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
    }
    return frame;
}

std::string LineDifference::Describe() const {
    // Must come first: on a size mismatch differingLines is still 0 and would read as "equal".
    if (!sameSize) return "the pictures differ in size";
    if (differingLines == 0) return "equal";
    return std::to_string(differingLines) + " scan lines differ, from line " + std::to_string(firstLine) +
           " to " + std::to_string(lastLine) + "; first at column " + std::to_string(firstColumn) +
           ": expected RGB565 " + Rgb565Text(expected) + ", got " + Rgb565Text(actual);
}

LineDifference CompareLines(const Rgb565Frame& expected, const Rgb565Frame& actual) {
    LineDifference result;
    if (expected.width != actual.width || expected.height != actual.height) {
        result.sameSize = false;
        return result;
    }
    for (int y = 0; y < expected.height; ++y) {
        const auto row = static_cast<std::size_t>(y) * expected.width;
        const auto* a = &expected.pixels[row];
        const auto* b = &actual.pixels[row];
        // The size check above guarantees that b has a full row to read.
        const auto mismatch = std::mismatch(a, a + expected.width, b);
        if (mismatch.first == a + expected.width) continue;
        // Only the first differing row fills the first* fields and the pixel pair; lastLine moves
        // on with each one.
        if (result.differingLines++ == 0) {
            result.firstLine = y;
            result.firstColumn = static_cast<int>(mismatch.first - a);
            result.expected = *mismatch.first;
            result.actual = *mismatch.second;
        }
        result.lastLine = y;
    }
    return result;
}

bool HasColour(const RgbImage& image) {
    for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
        if (IsColour(image.rgb[i], image.rgb[i + 1], image.rgb[i + 2])) return true;
    }
    return false;
}

bool HasColour(const Rgb565Frame& frame) {
    // Each channel scaled to 8 bits as its top bits.
    return std::any_of(frame.pixels.begin(), frame.pixels.end(), [](std::uint16_t pixel) {
        // White comes back as (248,252,248), a spread of 4, so it stays grey.
        return IsColour((pixel >> 11) << 3, ((pixel >> 5) & 0x3F) << 2, (pixel & 0x1F) << 3);
    });
}

// Needs the unreduced bytes: (255,255,254) fails here, yet RGB565 would make it equal to white.
bool HasWhite(const RgbImage& image) {
    for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
        if (image.rgb[i] == 255 && image.rgb[i + 1] == 255 && image.rgb[i + 2] == 255) return true;
    }
    return false;
}

}  // namespace dostest
