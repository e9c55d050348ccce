// RGB images to PNG files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "sim/frame.h"

namespace app {

// An image of `width` x `height` pixels, row by row from the top.
struct ImageView {
    int width = 0;
    int height = 0;
    std::span<const sim::Rgb> pixels;
};

// Small: libpng's defaults (adaptive filters, zlib's default level), for
// single pictures. Fast: no filter at zlib's fastest level, about seven
// times quicker and three to eight times larger, for every frame of a run.
enum class PngSpeed { Small, Fast };

// The PNG file's bytes; throws std::runtime_error naming `what`.
std::vector<std::uint8_t> EncodePng(ImageView image, PngSpeed speed, const std::string& what);
// The same into `encoded`, whose room is kept from one image to the next.
void EncodePng(ImageView image, PngSpeed speed, const std::string& what, std::vector<std::uint8_t>& encoded);

// Throws std::runtime_error (app_common::OutputError when writing failed);
// the file is whole or, after a failure, as it was before.
void WritePng(const std::filesystem::path& path, ImageView image, PngSpeed speed = PngSpeed::Small);

inline void WritePng(const std::filesystem::path& path, const sim::Frame& frame, PngSpeed speed = PngSpeed::Small) {
    WritePng(path, {sim::Frame::kWidth, sim::Frame::kHeight, frame.pixels}, speed);
}

}  // namespace app
