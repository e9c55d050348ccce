// introkit: makes a release intro (INTRO.EXE, its web page, a video) from a
// title picture, a credit line and a module, and previews one on the
// simulated PC.
#include <iostream>
#include <string_view>
#include <variant>
#include <vector>

#include "app/common/process.h"
#include "app/common/version.h"
#include "app/intro/intro_command.h"
#include "app/introkit/command_line.h"
#include "app/introkit/make.h"

namespace {

// The kit's own executable, by which its files are found.
std::filesystem::path ThisProgram(const char* argv0) {
    std::error_code error;
    // The link leads to the real executable even when the kit was started through PATH or a
    // symbolic link, so RunMake looks for the kit's files beside the right folder.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::absolute(argv0) : self;
}

int Main(const std::vector<std::string_view>& args, const char* argv0) {
    using namespace introkit;
    app_common::ReserveStandardDescriptors();
    const std::string_view command = args.empty() ? "" : args[0];
    if (command == "--help" || command == "-h") {
        std::cout << UsageText();
        return kExitDone;
    }
    if (command == "--version") {
        std::cout << app_common::VersionText("introkit");
        return kExitDone;
    }
    // With no arguments nothing is skipped, as begin() + 1 would then pass the end. For "make -o
    // out" this leaves "-o out".
    const std::vector<std::string_view> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (command == "make") {
        app_common::CatchInterrupts(app_common::OnInterrupt::Exit);
        auto parsed = ParseMake(rest);
        // ParseMake's result holds either the error or the options, so std::get below cannot throw
        // once this test has failed.
        if (const auto* error = std::get_if<UsageError>(&parsed)) {
            std::cerr << "introkit: " << error->message << '\n';
            return kExitUsage;
        }
        return RunMake(std::get<MakeOptions>(parsed), ThisProgram(argv0));
    }
    if (command == "preview") {
        // The file must come first because it is placed right after --release below, where an
        // option would be taken for its name.
        if (rest.empty() || rest[0].starts_with("-")) {
            std::cerr << "introkit: preview: give the INTRO.EXE to run first (see --help)\n";
            return kExitUsage;
        }
        // "preview A.EXE --headless" runs as "--release A.EXE --headless". The views point into
        // argv, which outlives the call.
        std::vector<std::string_view> introArgs = {"--release", rest[0]};
        introArgs.insert(introArgs.end(), rest.begin() + 1, rest.end());
        return app::RunIntroCommand(introArgs, "introkit");
    }
    std::cerr << "introkit: " << (command.empty() ? "no command" : "unknown command '" + std::string(command) + "'")
              << "; make, preview, --help or --version\n";
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Main(std::vector<std::string_view>(argv + 1, argv + argc), argv[0]);
    } catch (const std::exception& e) {
        // RunMake catches exceptions only around its writing steps, so one thrown while it reads
        // its inputs ends here.
        std::cerr << "introkit: " << e.what() << '\n';
        return introkit::kExitFailed;
    }
}
