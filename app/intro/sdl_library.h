// SDL 2, loaded when a window or a sound device opens: the intro program
// binds SDL's functions at their first call (app/lazy/lazy_bind.h), so that
// headless runs never load it and its dependencies.
#pragma once

#include <optional>
#include <string>

#include "app/lazy/lazy_bind.h"

namespace app {

// The library's name as the dynamic loader knows it (SDL 2's one ABI).
inline constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

// Loads SDL before its first call; the loader's reason when it cannot.
inline std::optional<std::string> LoadSdl() { return app_lazy::Load(kSdlLibrary); }

}  // namespace app
