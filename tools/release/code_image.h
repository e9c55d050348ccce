// The code image that the build makes of a DOS program once
// (formats/program_image.h), read for the EXE writer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace release {

struct CodeImage {
    std::vector<std::uint8_t> image;  // code and initialised data, padded to whole paragraphs
    std::uint16_t segmentTop = 0;     // top of the program's segment: the stack top
    std::uint16_t entry = 0;
    std::uint16_t dataCapacity = 0;   // bytes for the data in the program's segment
};

struct CodeImageResult {
    CodeImage code;
    std::string error;  // empty: `code` is a code image
};

CodeImageResult ReadCodeImage(std::span<const std::uint8_t> file);

// Little-endian words, as DOS's formats hold them.
inline std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace release
