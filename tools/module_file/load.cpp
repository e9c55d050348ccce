/*
 * Turns a path into a checked module, or into an error that names the file. Both entry points read
 * up to a size limit, report a failed read first, then pass the bytes on to be checked or built,
 * and FromBytes puts the file's name before any fault found there.
 */
#include "tools/module_file/load.h"

#include "formats/hsc_layout.h"
#include "tools/module_file/file_bytes.h"
#include "tools/module_file/module_bytes.h"

namespace module_file {
namespace {

LoadResult FromBytes(const std::string& where, ModuleResult result) {
    if (!result.error.empty()) return {{}, Located(where, result)};
    return {std::move(result.module), {}};
}

}  // namespace

LoadResult LoadModule(const std::string& path) {
    FileBytes file = ReadFileBytes(path, formats::hsc::kMaxModuleBytes);
    if (!file.error.empty()) return {{}, "cannot read " + path + ": " + file.error};
    const std::string where = file.kind.empty() ? path : path + " (" + file.kind + ")";
    // The bytes read stop at the limit, so only `larger` tells a cut-off file from one that just
    // fits.
    return FromBytes(where, file.larger ? ModuleTooLarge(file.size) : LoadModuleBytes(file.bytes));
}

LoadResult BuildModule(const std::string& scorePath) {
    const FileBytes file = ReadFileBytes(scorePath, kLargestScore);
    if (!file.error.empty()) return {{}, "cannot read " + scorePath + ": " + file.error};
    if (file.larger) return FromBytes(scorePath, ScoreTooLarge());
    // A view into `file`, which has to outlive the build.
    const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    return FromBytes(scorePath, BuildModuleBytes(text));
}

}  // namespace module_file
