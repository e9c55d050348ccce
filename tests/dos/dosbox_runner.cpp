/*
 * Runs DOSBox in a temporary folder of its own and gives the tests what the run leaves there. The
 * constructor lays out the folder: a drive with the programs and RUN.BAT, a place for captures, a
 * home and a generated configuration. Start then launches DOSBox on that folder, and WaitForExit
 * needs Start to have come first. Log, DriveFile and CaptureFiles read the folder's files, which
 * go with the object unless it was told to keep them.
 */
#include "tests/dos/dosbox_runner.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "tests/support/files.h"

namespace dostest {
namespace {

constexpr test_support::Milliseconds kConfigurationTimeout(30000);

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

DosBox::DosBox(const DosBoxSetup& setup) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so pattern holds the
    // real folder name afterwards.
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qvn-dosbox-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
    folder_ = pattern;
    for (const auto& dir : {Drive(), Captures(), folder_ / "home"}) std::filesystem::create_directory(dir);

    std::vector<std::filesystem::path> programs = setup.programs;
    programs.push_back(QVN_DOSBOX_EXIT_CODE_BATCH);
    // copy_file throws if the target exists, so two programs with the same file name cannot share
    // a run.
    for (const auto& program : programs) std::filesystem::copy_file(program, Drive() / program.filename());
    std::string batch = "@echo off\r\n";
    for (const auto& line : setup.batch) batch += line + "\r\n";
    WriteFile(Drive() / "RUN.BAT", batch);

    // The call brings control back from RUN.BAT to the exit after it, which ends DOSBox once the
    // batch is done.
    test_support::OutputOf({.argv = {QVN_CMAKE, "-DOUTPUT=" + (folder_ / "dosbox.conf").string(),
                                     "-DCYCLES=" + setup.cycles, "-DCAPTURES_DIR=" + Captures().string(),
                                     "-DMOUNT_DIR=" + Drive().string(), "-DAUTOEXEC=call RUN.BAT\nexit", "-P",
                                     QVN_DOSBOX_CONF_SCRIPT},
                            .timeout = kConfigurationTimeout});
}

DosBox::~DosBox() {
    // Released before the folder goes, since DOSBox works and logs in it.
    process_.reset();
    if (!keep_) {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

void DosBox::Start(const XvfbSession* display) {
    test_support::Launch launch;
    // Line-buffered output: the tests read DOSBox's messages while it runs.
    launch.argv = {"stdbuf", "-oL", "-eL", QVN_DOSBOX, "-conf", (folder_ / "dosbox.conf").string()};
    launch.environment = {"HOME=" + (folder_ / "home").string(), "SDL_AUDIODRIVER=dummy"};
    if (display != nullptr) {
        launch.environment.push_back(display->Environment());
        // An inherited driver setting would otherwise decide whether DOSBox opens its window on
        // this display.
        launch.unset = {"SDL_VIDEODRIVER"};
    } else {
        launch.environment.push_back("SDL_VIDEODRIVER=dummy");
        launch.unset = {"DISPLAY"};
    }
    launch.workingDirectory = folder_;
    launch.out = test_support::Output::AppendedTo(folder_ / "dosbox.log");
    launch.err = test_support::Output::WithStandardOutput();
    process_ = std::make_unique<test_support::Process>(launch);
}

bool DosBox::WaitForExit(Milliseconds timeout) {
    if (!process_) throw std::logic_error("DOSBox was not started");
    if (process_->Wait(timeout)) return true;
    process_->Kill();
    return false;
}

bool DosBox::Running() { return process_ && process_->Running(); }

std::string DosBox::Log() const { return test_support::ReadFile(folder_ / "dosbox.log"); }

std::optional<std::string> DosBox::DriveFile(const std::string& name) const {
    // DOSBox writes new files in upper case.
    const auto path = Drive() / name;
    if (!std::filesystem::exists(path)) return std::nullopt;
    return test_support::ReadFile(path);
}

std::vector<std::filesystem::path> DosBox::CaptureFiles(const std::string& extension) const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(Captures())) {
        if (entry.path().extension() == extension) files.push_back(entry.path());
    }
    // Directory iteration has no set order.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> RunAndRecordExitCode(const std::string& command, const std::string& name) {
    // Keep these lines adjacent: a program run between them would replace the exit code DOS holds.
    return {command, "call EXITCODE.BAT " + name};
}

std::optional<int> RecordedExitCode(const DosBox& dosbox, const std::string& name) {
    const auto text = dosbox.DriveFile(name);
    std::smatch match;
    // The whole file must match: "exit code 200" and its line end give 200, while a missing file
    // or other text gives no value.
    if (!text || !std::regex_match(*text, match, std::regex("exit code ([0-9]+)\r\n"))) return std::nullopt;
    return std::stoi(match[1].str());
}

}  // namespace dostest
