// SDL 2, loaded when a window or a sound device opens: the programs bind
// SDL's functions at their first call (lazy_bind.h), so that runs without
// a window or sound never load it and its dependencies.
#pragma once

#include <optional>
#include <string>

#include "app/lazy/lazy_bind.h"

namespace app_lazy {

// The library's name as the dynamic loader knows it (SDL 2's one ABI).
inline constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

// Loads SDL before its first call; the loader's reason when it cannot.
inline std::optional<std::string> LoadSdl() { return Load(kSdlLibrary); }

}  // namespace app_lazy
