#include "app/intro/output_paths.h"

#include <filesystem>
#include <vector>

#include "app/common/output_file.h"
#include "app/common/same_file.h"
#include "app/intro/recorder.h"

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

// Every output file the options name, with the option that names it.
std::vector<app_common::NamedFile> Outputs(const Options& options) {
    std::vector<app_common::NamedFile> outputs;
    if (!options.recordDir.empty()) {
        for (const fs::path& file : Recorder::FilesIn(options.recordDir)) outputs.push_back({"--record", file});
    }
    for (const auto& snapshot : options.snapshots) outputs.push_back({"--snapshot", snapshot.file});
    const std::pair<const char*, const std::string*> single[] = {{"--opl-log", &options.oplLog},
                                                                 {"--summary", &options.summary},
                                                                 {"--video", &options.video},
                                                                 {"--present-log", &options.presentLog}};
    for (const auto& [option, file] : single) {
        if (!file->empty()) outputs.push_back({option, *file});
    }
    return outputs;
}

}  // namespace

std::optional<UsageError> CheckOutputPaths(const Options& options) {
    if (!options.recordDir.empty()) {
        if (const auto why = app_common::WhyNoDirectory(options.recordDir)) {
            return UsageError{"--record: cannot make the directory " + options.recordDir + ": " + *why};
        }
    }
    const std::vector<app_common::NamedFile> outputs = Outputs(options);
    for (const auto& output : outputs) {
        if (auto bad = CheckFile(output.role, output.path, options.recordDir)) return bad;
    }
    // Outputs that would overwrite each other.
    if (const auto same = app_common::FindSameFile({}, outputs)) return UsageError{*same};
    if (options.everyFrame) {
        // Every name of a frame in the record directory is the recording's
        // (written, or removed as an earlier recording's).
        for (const auto& output : outputs) {
            if (output.role != "--record" && !app_common::IsStandardOutput(output.path) &&
                Recorder::IsFrameName(output.path.filename().string()) &&
                app_common::IsSameOutput(output.path.parent_path(), options.recordDir)) {
                return UsageError{output.role + " " + output.path.string() +
                                  ": a name of the frames of --record " + options.recordDir + " --frames"};
            }
        }
    }
    return std::nullopt;
}

bool WritesAnything(const Options& options) { return !Outputs(options).empty(); }

}  // namespace app
