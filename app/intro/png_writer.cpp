#include "app/intro/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <cassert>
#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/common/output_file.h"

namespace app {
namespace {

static_assert(sizeof(sim::Rgb) == 3, "pixels are handed to libpng as packed RGB bytes");

// Through libpng's simplified interface, encoded once into a stream in
// memory (asking for the size first would encode it twice).
bool EncodeSmall(ImageView image, std::vector<std::uint8_t>& encoded, std::string& message) {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&bytes, &size);
    if (stream == nullptr) {
        message = std::strerror(errno);
        return false;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    bool ok = png_image_write_to_stdio(&png, stream, 0, image.pixels.data(), 0, nullptr) != 0;
    if (!ok) message = png.message;
    png_image_free(&png);
    if (std::fclose(stream) != 0 && ok) {
        ok = false;
        message = std::strerror(errno);
    }
    if (ok) encoded.assign(bytes, bytes + size);
    std::free(bytes);
    return ok;
}

// libpng's and zlib's memory for one image at a time on each thread, kept
// from image to image: taking and freeing the few hundred kilobytes of a
// deflate stream at every frame has the C library hand the pages back to
// the OS, and the OS then flush the address translations of every core.
class Scratch {
public:
    static Scratch& OfThisThread() {
        thread_local Scratch scratch;
        return scratch;
    }
    void Reset() { used_ = 0; }
    void* Take(std::size_t size) {
        constexpr std::size_t kAlign = alignof(std::max_align_t);
        size = (size + kAlign - 1) / kAlign * kAlign;
        if (used_ + size > kBytes) return std::malloc(size);  // beyond what an image takes
        void* at = block_.get() + used_;
        used_ += size;
        return at;
    }
    void Give(void* at) {
        const auto* byte = static_cast<const std::byte*>(at);
        if (byte < block_.get() || byte >= block_.get() + kBytes) std::free(at);
    }

private:
    static constexpr std::size_t kBytes = std::size_t{1} << 20;
    std::unique_ptr<std::byte[]> block_ = std::make_unique<std::byte[]>(kBytes);
    std::size_t used_ = 0;
};

png_voidp TakeScratch(png_structp, png_alloc_size_t size) { return Scratch::OfThisThread().Take(size); }
void GiveScratch(png_structp, png_voidp at) { Scratch::OfThisThread().Give(at); }

struct FastState {
    std::vector<std::uint8_t>* out = nullptr;
    char message[128] = "";
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<FastState*>(png_get_io_ptr(png));
    state->out->insert(state->out->end(), data, data + length);
}

void NoFlush(png_structp) {}

void OnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<FastState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    std::longjmp(png_jmpbuf(png), 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Through libpng's row interface, which takes the filter and the zlib
// settings. Nothing with a destructor lives between setjmp and a longjmp.
bool EncodeFast(ImageView image, FastState& state) {
    Scratch::OfThisThread().Reset();
    png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning, nullptr,
                                                TakeScratch, GiveScratch);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &state, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_write_info(png, info);
    const auto* row = reinterpret_cast<png_const_bytep>(image.pixels.data());
    for (int y = 0; y < image.height; ++y, row += static_cast<std::size_t>(image.width) * sizeof(sim::Rgb)) {
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

void EncodePng(ImageView image, PngSpeed speed, const std::string& what, std::vector<std::uint8_t>& encoded) {
    assert(image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    encoded.clear();
    std::string message;
    bool ok = false;
    if (speed == PngSpeed::Small) {
        ok = EncodeSmall(image, encoded, message);
    } else {
        FastState state;
        state.out = &encoded;
        ok = EncodeFast(image, state);
        message = state.message;
    }
    if (!ok) throw std::runtime_error("cannot encode " + what + ": " + message);
}

std::vector<std::uint8_t> EncodePng(ImageView image, PngSpeed speed, const std::string& what) {
    std::vector<std::uint8_t> encoded;
    EncodePng(image, speed, what, encoded);
    return encoded;
}

void WritePng(const std::filesystem::path& path, ImageView image, PngSpeed speed) {
    // Encoded in memory first, so that the file itself goes through the one
    // path that writes outputs whole.
    app_common::WriteWholeFile(path, EncodePng(image, speed, path.string()));
}

}  // namespace app
