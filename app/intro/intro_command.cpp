// The intro program's work from its command line: a run on a fresh
// simulated PC, in a window or headless, of the built-in release or of the
// one an EXE of the kit carries.
#include "app/intro/intro_command.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <variant>

#include "app/common/output_file.h"
#include "app/common/process.h"
#include "app/common/version.h"
#include "app/intro/key_names.h"
#include "app/intro/options.h"
#include "app/intro/output_paths.h"
#include "app/intro/run.h"
#include "app/intro/window.h"
#include "intro/data.h"
#include "tools/module_file/file_bytes.h"
#include "tools/release/release_data.h"

namespace app {
namespace {

// Far above any EXE of the kit (64 KiB of data at most after the code).
constexpr std::size_t kLargestExe = 1024 * 1024;

struct LoadedRelease {
    bool builtIn = true;
    release::ProgramBytes bytes;  // what the EXE carries
    std::string error;

    // What the program is loaded with.
    platform::ProgramData Data() const {
        if (builtIn) return intro::BuiltInRelease();
        return {bytes.inSegment, bytes.farBlock};
    }
};

// The release to run: the built-in one without --release, else what the EXE
// carries, checked first.
LoadedRelease LoadRelease(const std::string& path) {
    LoadedRelease loaded;
    if (path.empty()) return loaded;
    loaded.builtIn = false;
    const module_file::FileBytes file = module_file::ReadFileBytes(path, kLargestExe);
    const std::string where = "--release " + path + ": ";
    if (!file.error.empty()) {
        loaded.error = where + "cannot read it: " + file.error;
    } else if (file.larger) {
        loaded.error = where + "larger than any EXE of the kit";
    } else {
        release::ProgramBytesResult read = release::ReadProgramBytes(file.bytes);
        if (read.error.empty()) read.error = release::CheckRelease(read.data);
        if (read.error.empty()) loaded.bytes = std::move(read.data);
        else loaded.error = where + read.error;
    }
    return loaded;
}

// Headless and without scripted input the raster bars would wait for ever.
constexpr sim::Nanoseconds kAutomaticKeyAt = 10 * sim::kSecond;

// The window options given, which do nothing in a headless run.
std::string WindowOnlyOptions(const Options& options) {
    std::string named;
    const auto add = [&named](bool given, const char* name) {
        if (!given) return;
        named += named.empty() ? "" : ", ";
        named += name;
    };
    add(options.scale != 0, "--scale");
    add(options.aspect != Aspect::Square && options.video.empty(), "--aspect");
    add(options.fullscreen, "--fullscreen");
    add(options.mute, "--mute");
    add(!options.presentLog.empty(), "--present-log");
    return named;
}

// The window, or null for a headless run; throws NoDisplay when --window
// asked for one that cannot be opened.
std::unique_ptr<Window> OpenWindow(const Options& options, std::string_view name) {
    if (options.headless) return nullptr;
    try {
        auto window = std::make_unique<Window>(Window::Settings{.scale = options.scale,
                                                                          .aspect = options.aspect,
                                                                          .fullscreen = options.fullscreen,
                                                                          .mute = options.mute,
                                                                          .presentLog = options.presentLog});
        for (const auto& note : window->Notes()) std::cerr << name << ": " << note << '\n';
        if (options.maxTimeGiven) {
            std::cerr << "intro: --max-seconds applies to headless runs only; the window runs until it is closed\n";
        }
        return window;
    } catch (const NoDisplay& e) {
        if (options.window) throw;
        std::cerr << "intro: no display (" << e.what() << "); running headless";
        if (const std::string unused = WindowOnlyOptions(options); !unused.empty()) {
            std::cerr << ", without the window's " << unused;
        }
        std::cerr << '\n';
        if (!WritesAnything(options)) {
            std::cerr << "intro: a headless run shows nothing and writes nothing it is not asked for: "
                         "--video FILE films it, --record DIR keeps its frames and sound, "
                         "--window asks for a window or nothing\n";
        }
        return nullptr;
    }
}

// Text asked for on standard output (--help, ...): exit status 0, or 4 with
// the reason when standard output cannot take it.
int Print(std::string_view text, std::string_view name) {
    try {
        app_common::WriteWholeFile(app_common::kStandardOutput, text);
    } catch (const app_common::OutputError& e) {
        std::cerr << name << ": " << e.what() << '\n';
        return kStatusFailed;
    }
    return 0;
}

}  // namespace

int RunIntroCommand(const std::vector<std::string_view>& args, std::string_view name) {
    app_common::ReserveStandardDescriptors();
    // SIGINT and SIGTERM end the run at the next frame with its outputs
    // complete; a second one ends the program at once (SDL, finding this
    // handler in place, leaves the signals alone).
    app_common::CatchInterrupts(app_common::OnInterrupt::Stop);
    auto parsed = ParseOptions(args);
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        std::cerr << name << ": " << error->message << '\n';
        return kStatusUsage;
    }
    auto options = std::get<Options>(std::move(parsed));
    if (options.help) return Print(UsageText(), name);
    if (options.version) return Print(app_common::VersionText(name), name);
    if (options.listKeys) return Print(KeyListText(), name);
    if (const auto error = CheckOutputPaths(options)) {
        std::cerr << name << ": " << error->message << '\n';
        return kStatusUsage;
    }
    const LoadedRelease release = LoadRelease(options.release);
    if (!release.error.empty()) {
        std::cerr << name << ": " << release.error << '\n';
        return kStatusUsage;
    }

    std::unique_ptr<Window> window;
    try {
        window = OpenWindow(options, name);
    } catch (const NoDisplay& e) {
        std::cerr << "intro: --window: cannot open a window: " << e.what() << '\n';
        return kStatusUsage;
    }
    if (window == nullptr) {
        // Chosen here when there was no display: the limit is checked as with --headless.
        if (const auto error = CheckTimeLimit(options)) {
            std::cerr << name << ": " << error->message << '\n';
            return kStatusUsage;
        }
    }
    if (window == nullptr && !options.HasScriptedInput()) {
        std::cerr << "intro: headless without scripted input: pressing space at virtual second 10\n";
        options.keys.push_back({kAutomaticKeyAt, SpaceKeyWord()});
    }
    Summary summary = Run(options, window.get(), intro::ProgramOf(release.Data()), std::cerr);
    if (window != nullptr) {
        try {
            window->WritePresentLog();
        } catch (const std::exception& e) {
            std::cerr << name << ": " << e.what() << '\n';
            if (summary.status == 0) summary.status = kStatusFailed;
        }
    }
    if (window == nullptr && summary.exitCode) {
        // Headless there is nothing else to see: say how the run ended.
        std::fprintf(stderr, "%.*s: exit code %d after %.3f virtual seconds (%llu frames)\n",
                     static_cast<int>(name.size()), name.data(), *summary.exitCode,
                     summary.virtualSeconds, static_cast<unsigned long long>(summary.frames));
    }
    return summary.status;
}

}  // namespace app
