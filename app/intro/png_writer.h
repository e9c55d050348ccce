// RGB images to PNG files.
#pragma once

#include <filesystem>
#include <span>

#include "sim/frame.h"

namespace app {

// An image of `width` x `height` pixels, row by row from the top.
struct ImageView {
    int width = 0;
    int height = 0;
    std::span<const sim::Rgb> pixels;
};

// Throws std::runtime_error (app_common::OutputError when writing failed);
// the file is whole or, after a failure, as it was before.
void WritePng(const std::filesystem::path& path, ImageView image);

inline void WritePng(const std::filesystem::path& path, const sim::Frame& frame) {
    WritePng(path, {sim::Frame::kWidth, sim::Frame::kHeight, frame.pixels});
}

}  // namespace app
