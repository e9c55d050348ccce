#include "app/intro/output_paths.h"

#include <filesystem>

namespace app {
namespace {

namespace fs = std::filesystem;

// Whether `parent` is the --record directory, which the run makes itself.
bool IsRecordDir(const fs::path& parent, const std::string& recordDir) {
    return !recordDir.empty() && parent.lexically_normal() == fs::path(recordDir).lexically_normal();
}

std::optional<UsageError> CheckFile(std::string_view option, const std::string& file, const std::string& recordDir) {
    const fs::path path(file);
    std::error_code error;
    if (fs::is_directory(path, error)) return UsageError{std::string(option) + ": " + file + " is a directory"};
    const fs::path parent = path.parent_path();
    if (!parent.empty() && !fs::is_directory(parent, error) && !IsRecordDir(parent, recordDir)) {
        return UsageError{std::string(option) + ": no directory " + parent.string() + " for " + file};
    }
    return std::nullopt;
}

}  // namespace

std::optional<UsageError> CheckOutputPaths(const Options& options) {
    std::error_code error;
    if (!options.recordDir.empty() && fs::exists(options.recordDir, error) &&
        !fs::is_directory(options.recordDir, error)) {
        return UsageError{"--record: " + options.recordDir + " exists and is not a directory"};
    }
    for (const auto& snapshot : options.snapshots) {
        if (auto bad = CheckFile("--snapshot", snapshot.file, options.recordDir)) return bad;
    }
    if (!options.oplLog.empty()) {
        if (auto bad = CheckFile("--opl-log", options.oplLog, options.recordDir)) return bad;
    }
    if (!options.summary.empty()) {
        if (auto bad = CheckFile("--summary", options.summary, options.recordDir)) return bad;
    }
    return std::nullopt;
}

}  // namespace app
