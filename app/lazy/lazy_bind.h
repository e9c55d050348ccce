// Functions of a shared library bound at their first call, so that a
// program loads a library with a long tail of dependencies (SDL, FFmpeg:
// some 150 libraries and tens of milliseconds at start-up) only in the runs
// that call it.
//
// The program is linked without the library. A generated source
// (app/lazy/lazy_stubs.cmake) defines each function the program calls as a
// stub that jumps through a slot; every slot first holds the library's
// resolver, which loads the library, fills all its slots and goes on to
// the real function with the caller's registers untouched.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace app_lazy {

struct Symbol {
    const char* name;
    void** slot;
};

// Loads the libraries (sonames) and fills each symbol's slot. A library or
// function that cannot be found ends the program with a message: the build
// found them, so the host has lost them since.
void Bind(std::span<const char* const> sonames, std::span<const Symbol> symbols);

// Loads the library now (a check before its first call, where a failure
// can still be handled); the loader's reason when it cannot. A library the
// program is linked with (a build without stubs) is found at once.
std::optional<std::string> Load(const char* soname);

}  // namespace app_lazy
