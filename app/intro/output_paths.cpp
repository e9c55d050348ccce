#include "app/intro/output_paths.h"

#include <filesystem>

#include "app/common/output_file.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Whether `parent` is the --record directory, which the run makes itself.
bool IsRecordDir(const fs::path& parent, const std::string& recordDir) {
    const auto normal = [](const fs::path& dir) { return (dir / "").lexically_normal(); };
    return !recordDir.empty() && normal(parent) == normal(recordDir);
}

std::optional<UsageError> CheckFile(std::string_view option, const fs::path& file, const std::string& recordDir) {
    std::error_code error;
    // Inside a --record directory still to be made: that directory is checked.
    if (IsRecordDir(file.parent_path(), recordDir) && !fs::exists(recordDir, error)) return std::nullopt;
    if (const auto why = app_common::WhyNotWritable(file)) {
        return UsageError{std::string(option) + ": cannot write " + file.string() + ": " + *why};
    }
    return std::nullopt;
}

}  // namespace

std::optional<UsageError> CheckOutputPaths(const Options& options) {
    if (!options.recordDir.empty()) {
        if (const auto why = app_common::WhyNoDirectory(options.recordDir)) {
            return UsageError{"--record: cannot make the directory " + options.recordDir + ": " + *why};
        }
        const fs::path dir(options.recordDir);
        for (const char* name : {"audio.wav", "contact.png"}) {
            if (auto bad = CheckFile("--record", dir / name, options.recordDir)) return bad;
        }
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
    if (!options.video.empty()) {
        if (auto bad = CheckFile("--video", options.video, options.recordDir)) return bad;
    }
    if (!options.presentLog.empty()) {
        if (auto bad = CheckFile("--present-log", options.presentLog, options.recordDir)) return bad;
    }
    return std::nullopt;
}

}  // namespace app
