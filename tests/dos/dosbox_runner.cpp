#include "tests/dos/dosbox_runner.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dostest {
namespace {

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Spit(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void Replace(std::string& text, const std::string& placeholder, const std::string& value) {
    auto at = text.find(placeholder);
    if (at == std::string::npos) throw std::runtime_error("the DOSBox template has no " + placeholder);
    for (; at != std::string::npos; at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

std::string ThreeDigits(int value) {
    std::string text = std::to_string(value);
    return std::string(3 - text.size(), '0') + text;
}

}  // namespace

DosBox::DosBox(const DosBoxSetup& setup) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qvn-dosbox-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
    folder_ = pattern;
    for (const auto& dir : {Drive(), Captures(), folder_ / "home"}) std::filesystem::create_directory(dir);

    for (const auto& program : setup.programs) {
        std::filesystem::copy_file(program, Drive() / program.filename());
    }
    std::string batch = "@echo off\r\n";
    for (const auto& line : setup.batch) batch += line + "\r\n";
    Spit(Drive() / "RUN.BAT", batch);

    std::string config = Slurp(QVN_DOSBOX_TEMPLATE);
    if (config.empty()) throw std::runtime_error("cannot read " QVN_DOSBOX_TEMPLATE);
    Replace(config, "@MACHINE@", setup.machine);
    Replace(config, "@CYCLES@", setup.cycles);
    Replace(config, "@CAPTURES_DIR@", Captures().string());
    Replace(config, "@MOUNT_DIR@", Drive().string());
    Replace(config, "@AUTOEXEC@", "call RUN.BAT\nexit");
    Spit(folder_ / "dosbox.conf", config);
}

DosBox::~DosBox() {
    process_.reset();
    if (!keep_) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

void DosBox::Start(const XvfbSession* display) {
    Launch launch;
    // Line-buffered output: the tests read DOSBox's messages while it runs.
    launch.argv = {"stdbuf", "-oL", "-eL", QVN_DOSBOX, "-conf", (folder_ / "dosbox.conf").string()};
    launch.environment = {"HOME=" + (folder_ / "home").string(), "SDL_AUDIODRIVER=dummy"};
    if (display != nullptr) {
        launch.environment.push_back(display->Environment());
        launch.unset = {"SDL_VIDEODRIVER"};
    } else {
        launch.environment.push_back("SDL_VIDEODRIVER=dummy");
        launch.unset = {"DISPLAY"};
    }
    launch.workingDirectory = folder_;
    launch.output = folder_ / "dosbox.log";
    process_ = std::make_unique<Process>(launch);
}

bool DosBox::WaitForExit(Milliseconds timeout) {
    if (!process_) throw std::logic_error("DOSBox was not started");
    if (process_->Wait(timeout)) return true;
    process_->Kill();
    return false;
}

bool DosBox::Running() { return process_ && process_->Running(); }

std::string DosBox::Log() const { return Slurp(folder_ / "dosbox.log"); }

std::optional<std::string> DosBox::DriveFile(const std::string& name) const {
    // DOSBox writes new files in upper case.
    const auto path = Drive() / name;
    if (!std::filesystem::exists(path)) return std::nullopt;
    return Slurp(path);
}

std::vector<std::filesystem::path> DosBox::CaptureFiles(const std::string& extension) const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(Captures())) {
        if (entry.path().extension() == extension) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> RunAndRecordExitCode(const std::string& command, const std::string& name,
                                              const std::string& tag) {
    std::vector<std::string> lines = {command};
    for (int code = 255; code >= 1; --code) {
        lines.push_back("if errorlevel " + std::to_string(code) + " goto " + tag + ThreeDigits(code));
    }
    lines.push_back("echo 0> " + name);
    lines.push_back("goto " + tag + "END");
    for (int code = 255; code >= 1; --code) {
        lines.push_back(":" + tag + ThreeDigits(code));
        lines.push_back("echo " + std::to_string(code) + "> " + name);
        lines.push_back("goto " + tag + "END");
    }
    lines.push_back(":" + tag + "END");
    return lines;
}

std::optional<int> RecordedExitCode(const DosBox& dosbox, const std::string& name) {
    const auto text = dosbox.DriveFile(name);
    if (!text) return std::nullopt;
    return std::stoi(*text);
}

}  // namespace dostest
