// One DOSBox 0.74 run in a folder of its own: drive C: with the programs,
// EXITCODE.BAT and a batch file, a captures folder, a home folder (DOSBox
// writes its own settings there) and the configuration filled in from the
// one template (tools/dosbox/intro.conf.in, by tools/dosbox/dosbox.cmake).
// Headless (SDL's dummy drivers) or in a window on a test's Xvfb display.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/dos/xvfb_session.h"
#include "tests/support/process.h"

namespace dostest {

struct DosBoxSetup {
    std::string cycles;  // e.g. "fixed 3000"; empty: the template's
    std::vector<std::filesystem::path> programs;  // copied onto C: under their file names
    std::vector<std::string> batch;               // RUN.BAT, run after "@echo off"
};

class DosBox {
public:
    // Makes the folder and writes the files; throws std::runtime_error.
    explicit DosBox(const DosBoxSetup& setup);
    ~DosBox();  // ends DOSBox if it still runs; removes the folder unless kept

    // Starts DOSBox in a window on `display`, or headless when it is null.
    void Start(const XvfbSession* display = nullptr);
    // Waits for DOSBox to end; false when it has not within `timeout` (it is
    // then ended: DOSBox's exit status says nothing, so a hang shows only here).
    bool WaitForExit(Milliseconds timeout);
    bool Running();

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path Drive() const { return folder_ / "drive"; }
    std::filesystem::path Captures() const { return folder_ / "captures"; }
    // What DOSBox has printed so far.
    std::string Log() const;
    // A file on drive C: by its DOS name; nullopt when there is none.
    std::optional<std::string> DriveFile(const std::string& name) const;
    // The capture files with this extension (".png", ".dro"), sorted by name.
    std::vector<std::filesystem::path> CaptureFiles(const std::string& extension) const;
    // Leaves the folder for inspection.
    void Keep() { keep_ = true; }

private:
    std::filesystem::path folder_;
    std::unique_ptr<test_support::Process> process_;
    bool keep_ = false;
};

// Batch lines that run `command` and have EXITCODE.BAT write its exit code
// to the file `name` on C:.
std::vector<std::string> RunAndRecordExitCode(const std::string& command, const std::string& name);
// The exit code that those lines wrote; nullopt when the file is missing.
std::optional<int> RecordedExitCode(const DosBox& dosbox, const std::string& name);

}  // namespace dostest
