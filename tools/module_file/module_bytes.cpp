/*
 * Makes a checked module from a module's bytes or a score's text, and words the faults. Sizes are
 * tested before any parsing, and a module built from a score passes through the same CheckModule
 * as a loaded one. A fault leaves through Failed with an empty module, and Located joins it to the
 * name of its source.
 */
#include "tools/module_file/module_bytes.h"

#include "formats/hsc_layout.h"
#include "tools/score/score.h"

namespace module_file {
namespace {

ModuleResult Failed(std::string error, int line = 0, int column = 0) { return {{}, std::move(error), line, column}; }

}  // namespace

ModuleResult ModuleTooLarge(std::optional<std::uint64_t> size) {
    // Counting from 0, this is the first byte past the limit.
    return Failed("byte " + std::to_string(formats::hsc::kMaxModuleBytes) + ": " + TooLargeError(size));
}

ModuleResult ScoreTooLarge() {
    return Failed("more than " + std::to_string(kLargestScore) + " bytes, larger than any score");
}

ModuleResult LoadModuleBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > formats::hsc::kMaxModuleBytes) return ModuleTooLarge(bytes.size());
    ModuleCheck check = CheckModule(bytes);
    if (!check.error.empty()) return Failed("byte " + std::to_string(check.at) + ": " + check.error);
    return {{{bytes.begin(), bytes.end()}, std::move(check.walk)}, {}};
}

ModuleResult BuildModuleBytes(std::string_view score) {
    if (score.size() > kLargestScore) return ScoreTooLarge();
    score::BuildResult built = score::Build(score);
    if (!built.error.empty()) return Failed(built.error, built.line, built.column);
    // An empty module without an error fails here, before the check sees it.
    if (built.module.empty()) return Failed("no module built");
    ModuleCheck check = CheckModule(built.module);
    if (!check.error.empty()) {
        // The position is in the built bytes, not in the score, so line and column stay 0 and
        // Located prints neither.
        return Failed("byte " + std::to_string(check.at) + " of the module it builds: " + check.error);
    }
    return {{std::move(built.module), std::move(check.walk)}, {}};
}

std::string Located(const std::string& where, const ModuleResult& result) {
    if (result.line == 0) return where + ": " + result.error;
    return where + ":" + std::to_string(result.line) + ":" + std::to_string(result.column) + ": " + result.error;
}

}  // namespace module_file
