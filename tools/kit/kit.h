// The kit's work on a release's inputs, with no files: the picture text and
// the credit line checked and turned into the bytes the intro reads, the
// music from a file's name and bytes, and INTRO.EXE written from the code
// image and those bytes. introkit reads the files and calls these; the
// kit's WebAssembly build calls them with what a page hands over.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tools/module_file/load.h"
#include "tools/picture/diagnostic.h"
#include "tools/release/code_image.h"
#include "tools/release/exe_file.h"

namespace kit {

// The three inputs of a release as the intro reads them.
struct Release {
    std::vector<std::uint8_t> picture;  // 4000 bytes
    std::vector<std::uint8_t> credit;   // code page 437
    std::vector<std::uint8_t> module;
};

struct PictureResult {
    std::vector<std::uint8_t> block;           // 4000 bytes; empty when there are findings
    std::vector<picture::Diagnostic> findings;  // every fault, in text order
};

// A release's title picture from its text: its text form, then what the
// raster bars can show of it.
PictureResult BuildPicture(std::string_view text);

// Whether a music file's name is a module's (".hsc" in any case); any
// other is a text score.
bool IsModuleName(std::string_view name);

// A music file's bytes, as its name says: a module checked, or a score
// built into one.
module_file::ModuleResult BuildMusic(std::string_view name, std::span<const std::uint8_t> bytes);

// INTRO.EXE of a release, from the program's code image; the error says
// "the release does not fit INTRO.EXE: ..." and why.
release::ExeResult WriteExe(const release::CodeImage& code, const Release& release);

}  // namespace kit
