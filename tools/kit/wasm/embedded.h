// What the kit in WebAssembly carries inside it, embedded at build time
// from the dos build's outputs (tools/kit/wasm/CMakeLists.txt): INTRO.EXE's
// code image and the built-in title picture's text.
#pragma once

#include <cstdint>
#include <span>

namespace kit_wasm {

extern const std::span<const std::uint8_t> CodeImage;         // dos/intro_code.bin
extern const std::span<const std::uint8_t> TitlePictureText;  // assets/title_picture.txt, UTF-8

}  // namespace kit_wasm
