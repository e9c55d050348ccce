// A DOS program's EXE as the kit writes it: the code image and the
// program's data, packed (formats/program_image.h); and that data read back
// from such an EXE.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/release/code_image.h"

namespace release {

// The data a program is loaded with (hw::ProgramData, hw::ProgramFarData).
struct ProgramBytes {
    std::vector<std::uint8_t> inSegment;
    std::vector<std::uint8_t> farBlock;
};

struct ExeFile {
    std::vector<std::uint8_t> bytes;
    // The conventional memory DOS must give it: the PSP and everything the
    // header asks for.
    std::uint32_t memoryBytes = 0;
};

struct ExeResult {
    ExeFile exe;
    std::string error;  // empty: `exe` is written
};

ExeResult WriteExe(const CodeImage& code, std::span<const std::uint8_t> inSegment,
                   std::span<const std::uint8_t> farBlock);

struct ProgramBytesResult {
    ProgramBytes data;
    std::string error;  // empty: `data` is what the EXE carries; else why not, with the byte offset
};

// Every field and stream is checked: the file may be any file.
ProgramBytesResult ReadProgramBytes(std::span<const std::uint8_t> exe);

}  // namespace release
