// A PNG file read back as a simulated frame's pixels, for tests of what the
// host programs write.
#pragma once

#include <png.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "sim/frame.h"

namespace app_test {

// The pixels of a PNG of a frame's size, or nothing when the file is not one.
inline std::optional<std::vector<sim::Rgb>> ReadFramePixels(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    std::vector<sim::Rgb> pixels(static_cast<std::size_t>(image.width) * image.height);
    const bool ok = image.width == sim::Frame::kWidth && image.height == sim::Frame::kHeight &&
                    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!ok) return std::nullopt;
    return pixels;
}

}  // namespace app_test
