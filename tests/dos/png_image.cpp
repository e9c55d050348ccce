/*
 * Decodes a PNG through libpng's simplified interface in two steps: the first reads the header and
 * gives the size, the second fills a buffer sized from it.
 */
#include "tests/dos/png_image.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace dostest {

RgbImage ReadPng(const std::filesystem::path& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        throw std::runtime_error("cannot read " + path.string() + ": " + image.message);
    }
    // Must be set before PNG_IMAGE_SIZE, which depends on it; libpng converts other pixel formats
    // to this one.
    image.format = PNG_FORMAT_RGB;
    RgbImage result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    // Row stride 0 packs the rows without padding, as RgbImage::Pixel expects.
    if (png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr) == 0) {
        const std::string message = image.message;
        png_image_free(&image);
        throw std::runtime_error("cannot decode " + path.string() + ": " + message);
    }
    return result;
}

}  // namespace dostest
