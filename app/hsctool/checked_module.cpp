#include "app/hsctool/checked_module.h"

#include <cstdio>

#include "app/hsctool/module_file.h"

namespace hsctool {

std::optional<CheckedModule> LoadModule(const std::string& path) {
    std::optional<std::vector<std::uint8_t>> bytes = ReadBytes(path);
    if (!bytes) {
        std::fprintf(stderr, "hsctool: cannot read %s\n", path.c_str());
        return std::nullopt;
    }
    ModuleCheck check = CheckModule(*bytes);
    if (!check.error.empty()) {
        std::fprintf(stderr, "hsctool: %s: %s\n", path.c_str(), check.error.c_str());
        return std::nullopt;
    }
    return CheckedModule{std::move(*bytes), std::move(check.walk)};
}

}  // namespace hsctool
