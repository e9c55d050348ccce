#include "app/intro/png_writer.h"

#include <png.h>

#include <cassert>
#include <stdexcept>
#include <string>

namespace app {

static_assert(sizeof(sim::Rgb) == 3, "pixels are handed to libpng as packed RGB bytes");

void WritePng(const std::filesystem::path& path, ImageView image) {
    assert(image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    const bool ok = png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
    const std::string message = ok ? "" : png.message;
    png_image_free(&png);
    if (!ok) throw std::runtime_error("cannot write " + path.string() + ": " + message);
}

}  // namespace app
