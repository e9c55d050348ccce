/*
 * Reads a module file, checks it, and hands on its bytes together with the walk the check made. A
 * failure at either step prints one line and ends the load.
 */
#include "app/hsctool/checked_module.h"

#include <cstdio>

#include "app/hsctool/module_file.h"
#include "platform/music/hsc_module.h"

namespace hsctool {

std::optional<CheckedModule> LoadModule(const std::string& path) {
    FileBytes file = ReadFileBytes(path, platform::hsc::kMaxModuleBytes);
    if (!file.error.empty()) {
        std::fprintf(stderr, "hsctool: cannot read %s: %s\n", path.c_str(), file.error.c_str());
        return std::nullopt;
    }
    const std::string where = file.kind.empty() ? path : path + " (" + file.kind + ")";
    ModuleCheck check;
    // A file over the limit is refused by its size alone; CheckModule never sees its bytes.
    if (file.larger) check.error = TooLargeError(file.size);
    else check = CheckModule(file.bytes);
    if (!check.error.empty()) {
        std::fprintf(stderr, "hsctool: %s: %s\n", where.c_str(), check.error.c_str());
        return std::nullopt;
    }
    return CheckedModule{std::move(file.bytes), std::move(check.walk)};
}

}  // namespace hsctool
