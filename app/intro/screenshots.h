// The window's screenshots (Ctrl+F5): each frame asked for as a PNG file of
// its own, the picture as the machine shows it (720 x 400), in one folder,
// numbered on from the files already there.
#pragma once

#include <filesystem>

#include "sim/frame.h"

namespace app {

class Screenshots {
public:
    // The folder the window saves into: screenshots/ in the current one.
    static constexpr const char* kDefaultFolder = "screenshots";

    explicit Screenshots(std::filesystem::path folder = kDefaultFolder) : folder_(std::move(folder)) {}

    // Writes the frame as the next free intro_NNNN.png, making the folder
    // when needed; gives the file's path. Throws std::runtime_error.
    std::filesystem::path Save(const sim::Frame& frame);

private:
    std::filesystem::path folder_;
    int next_ = 1;
};

}  // namespace app
