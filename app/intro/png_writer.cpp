#include "app/intro/png_writer.h"

#include <png.h>

#include <cassert>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/common/output_file.h"

namespace app {

static_assert(sizeof(sim::Rgb) == 3, "pixels are handed to libpng as packed RGB bytes");

void WritePng(const std::filesystem::path& path, ImageView image) {
    assert(image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // Encoded in memory first (its size asked for, then filled), so that the
    // file itself goes through the one path that writes outputs whole.
    png_alloc_size_t size = 0;
    std::vector<std::uint8_t> encoded;
    bool ok = png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr) != 0;
    if (ok) {
        encoded.resize(size);
        ok = png_image_write_to_memory(&png, encoded.data(), &size, 0, image.pixels.data(), 0, nullptr) != 0;
        encoded.resize(size);
    }
    const std::string message = ok ? "" : png.message;
    png_image_free(&png);
    if (!ok) throw std::runtime_error("cannot encode " + path.string() + ": " + message);
    app_common::WriteWholeFile(path, encoded);
}

}  // namespace app
