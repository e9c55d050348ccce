/*
 * Saves frames as PNG files, searching upward from the last number tried for a name not yet taken
 * in the folder.
 */
#include "app/intro/screenshots.h"

#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "app/intro/png_writer.h"

namespace app {

std::filesystem::path Screenshots::Save(const sim::Frame& frame) {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) throw std::runtime_error(folder_.string() + ": cannot make the folder: " + error.message());
    constexpr int kMostFiles = 9999;
    for (; next_ <= kMostFiles; ++next_) {
        char name[32];
        std::snprintf(name, sizeof name, "intro_%04d.png", next_);
        const std::filesystem::path file = folder_ / name;
        // A name that cannot be checked counts as taken, so it is passed over like an existing
        // file.
        if (std::filesystem::exists(file, error) || error) continue;
        WritePng(file, frame);
        // Moves on only once WritePng has returned; if it throws, the next Save starts at this
        // number again.
        ++next_;
        return file;
    }
    throw std::runtime_error(folder_.string() + ": holds intro_0001.png to intro_9999.png already");
}

}  // namespace app
