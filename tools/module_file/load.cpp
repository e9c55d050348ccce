#include "tools/module_file/load.h"

#include "formats/hsc_layout.h"
#include "tools/module_file/file_bytes.h"
#include "tools/score/score.h"

namespace module_file {
namespace {

// Far above any score of 50 patterns, however richly commented.
constexpr std::size_t kLargestScore = 16 * 1024 * 1024;

LoadResult Failed(std::string error) { return {{}, std::move(error)}; }

}  // namespace

LoadResult LoadModule(const std::string& path) {
    FileBytes file = ReadFileBytes(path, formats::hsc::kMaxModuleBytes);
    if (!file.error.empty()) return Failed("cannot read " + path + ": " + file.error);
    const std::string where = file.kind.empty() ? path : path + " (" + file.kind + ")";
    ModuleCheck check;
    if (file.larger) {
        check.error = TooLargeError(file.size);
        check.at = formats::hsc::kMaxModuleBytes;
    } else {
        check = CheckModule(file.bytes);
    }
    if (!check.error.empty()) return Failed(where + ": byte " + std::to_string(check.at) + ": " + check.error);
    return {{std::move(file.bytes), std::move(check.walk)}, {}};
}

LoadResult BuildModule(const std::string& scorePath) {
    const FileBytes file = ReadFileBytes(scorePath, kLargestScore);
    if (!file.error.empty()) return Failed("cannot read " + scorePath + ": " + file.error);
    if (file.larger) {
        return Failed(scorePath + ": more than " + std::to_string(kLargestScore) + " bytes, larger than any score");
    }
    score::BuildResult built = score::Build(std::string(file.bytes.begin(), file.bytes.end()));
    if (!built.error.empty()) {
        // FILE:LINE:COLUMN:, the form compilers and editors understand.
        return Failed(scorePath + ":" + std::to_string(built.line) + ":" + std::to_string(built.column) + ": " +
                      built.error);
    }
    if (built.module.empty()) return Failed(scorePath + ": no module built");
    ModuleCheck check = CheckModule(built.module);
    if (!check.error.empty()) {
        return Failed(scorePath + ": byte " + std::to_string(check.at) + " of the module it builds: " + check.error);
    }
    return {{std::move(built.module), std::move(check.walk)}, {}};
}

}  // namespace module_file
