// intro: runs the intro on a simulated PC, in a window with sound or headless.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "app/common/output_file.h"
#include "app/common/process.h"
#include "app/common/version.h"
#include "app/intro/key_names.h"
#include "app/intro/options.h"
#include "app/intro/output_paths.h"
#include "app/intro/run.h"
#include "app/intro/window.h"
#include "intro/program.h"

namespace {

// Headless and without scripted input the raster bars would wait for ever.
constexpr sim::Nanoseconds kAutomaticKeyAt = 10 * sim::kSecond;

// The window options given, which do nothing in a headless run.
std::string WindowOnlyOptions(const app::Options& options) {
    std::string named;
    const auto add = [&named](bool given, const char* name) {
        if (!given) return;
        named += named.empty() ? "" : ", ";
        named += name;
    };
    add(options.scale != 0, "--scale");
    add(options.aspect != app::Aspect::Square && options.video.empty(), "--aspect");
    add(options.fullscreen, "--fullscreen");
    add(options.mute, "--mute");
    add(!options.presentLog.empty(), "--present-log");
    return named;
}

// The window, or null for a headless run; throws NoDisplay when --window
// asked for one that cannot be opened.
std::unique_ptr<app::Window> OpenWindow(const app::Options& options) {
    if (options.headless) return nullptr;
    try {
        auto window = std::make_unique<app::Window>(app::Window::Settings{.scale = options.scale,
                                                                          .aspect = options.aspect,
                                                                          .fullscreen = options.fullscreen,
                                                                          .mute = options.mute,
                                                                          .presentLog = options.presentLog});
        for (const auto& note : window->Notes()) std::cerr << "intro: " << note << '\n';
        if (options.maxTimeGiven) {
            std::cerr << "intro: --max-seconds applies to headless runs only; the window runs until it is closed\n";
        }
        return window;
    } catch (const app::NoDisplay& e) {
        if (options.window) throw;
        std::cerr << "intro: no display (" << e.what() << "); running headless";
        if (const std::string unused = WindowOnlyOptions(options); !unused.empty()) {
            std::cerr << ", without the window's " << unused;
        }
        std::cerr << '\n';
        if (!app::WritesAnything(options)) {
            std::cerr << "intro: a headless run shows nothing and writes nothing it is not asked for: "
                         "--video FILE films it, --record DIR keeps its frames and sound, "
                         "--window asks for a window or nothing\n";
        }
        return nullptr;
    }
}

// Text asked for on standard output (--help, ...): exit status 0, or 4 with
// the reason when standard output cannot take it.
int Print(std::string_view text) {
    try {
        app_common::WriteWholeFile(app_common::kStandardOutput, text);
    } catch (const app_common::OutputError& e) {
        std::cerr << "intro: " << e.what() << '\n';
        return app::kStatusFailed;
    }
    return 0;
}

int Main(const std::vector<std::string_view>& args) {
    app_common::ReserveStandardDescriptors();
    // SIGINT and SIGTERM end the run at the next frame with its outputs
    // complete; a second one ends the program at once (SDL, finding this
    // handler in place, leaves the signals alone).
    app_common::CatchInterrupts(app_common::OnInterrupt::Stop);
    auto parsed = app::ParseOptions(args);
    if (const auto* error = std::get_if<app::UsageError>(&parsed)) {
        std::cerr << "intro: " << error->message << '\n';
        return app::kStatusUsage;
    }
    auto options = std::get<app::Options>(std::move(parsed));
    if (options.help) return Print(app::UsageText());
    if (options.version) return Print(app_common::VersionText("intro"));
    if (options.listKeys) return Print(app::KeyListText());
    if (const auto error = app::CheckOutputPaths(options)) {
        std::cerr << "intro: " << error->message << '\n';
        return app::kStatusUsage;
    }

    std::unique_ptr<app::Window> window;
    try {
        window = OpenWindow(options);
    } catch (const app::NoDisplay& e) {
        std::cerr << "intro: --window: cannot open a window: " << e.what() << '\n';
        return app::kStatusUsage;
    }
    if (window == nullptr) {
        // Chosen here when there was no display: the limit is checked as with --headless.
        if (const auto error = app::CheckTimeLimit(options)) {
            std::cerr << "intro: " << error->message << '\n';
            return app::kStatusUsage;
        }
    }
    if (window == nullptr && !options.HasScriptedInput()) {
        std::cerr << "intro: headless without scripted input: pressing space at virtual second 10\n";
        options.keys.push_back({kAutomaticKeyAt, app::SpaceKeyWord()});
    }
    app::Summary summary = app::Run(options, window.get(), intro::kProgram, std::cerr);
    if (window != nullptr) {
        try {
            window->WritePresentLog();
        } catch (const std::exception& e) {
            std::cerr << "intro: " << e.what() << '\n';
            if (summary.status == 0) summary.status = app::kStatusFailed;
        }
    }
    if (window == nullptr && summary.exitCode) {
        // Headless there is nothing else to see: say how the run ended.
        std::fprintf(stderr, "intro: exit code %d after %.3f virtual seconds (%llu frames)\n", *summary.exitCode,
                     summary.virtualSeconds, static_cast<unsigned long long>(summary.frames));
    }
    return summary.status;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Main(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "intro: " << e.what() << '\n';
        return app::kStatusFailed;
    }
}
