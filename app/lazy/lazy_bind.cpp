/*
 * Opens shared libraries through the dynamic loader and stores their functions' addresses in the
 * callers' slots. Bind handles a whole set and ends the process on failure; Load opens one library
 * and returns the reason instead.
 */
#include "app/lazy/lazy_bind.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace app_lazy {
namespace {

[[noreturn]] void Fail(const char* what, const char* why) {
    // The program's own name: the intro and hsctool both bind late.
    std::fprintf(stderr, "%s: cannot load %s: %s\n", program_invocation_short_name, what,
                 why != nullptr ? why : "unknown reason");
    // Leaves without running static destructors or atexit handlers.
    std::_Exit(4);
}

}  // namespace

void Bind(std::span<const char* const> sonames, std::span<const Symbol> symbols) {
    // Two threads may make a library's first calls at once.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::vector<void*> handles;
    for (const char* soname : sonames) {
        // RTLD_NOW makes an unresolved function fail here, not in a later call. No handle is
        // closed, so the stored addresses stay valid.
        void* handle = ::dlopen(soname, RTLD_NOW | RTLD_GLOBAL);
        if (handle == nullptr) Fail(soname, ::dlerror());
        handles.push_back(handle);
    }
    for (const Symbol& symbol : symbols) {
        void* address = nullptr;
        for (void* handle : handles) {
            // The first library in the order of sonames that has the name wins.
            if ((address = ::dlsym(handle, symbol.name)) != nullptr) break;
        }
        if (address == nullptr) Fail(symbol.name, "no such function in its library");
        __atomic_store_n(symbol.slot, address, __ATOMIC_RELEASE);
    }
}

std::optional<std::string> Load(const char* soname) {
    if (::dlopen(soname, RTLD_NOW | RTLD_GLOBAL) != nullptr) return std::nullopt;
    // Reading the message also clears it, so it is fetched once.
    const char* why = ::dlerror();
    return std::string(why != nullptr ? why : "unknown reason");
}

}  // namespace app_lazy
