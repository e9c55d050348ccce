#include "tests/dos/dos_test_support.h"

#include <cstdio>
#include <stdexcept>

namespace dostest {
namespace {

// The simulated PC runs a whole intro in well under a second headless; with
// every frame written as PNG, in a few.
constexpr Milliseconds kSimulationTimeout(60000);

}  // namespace

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", seconds);
    return text;
}

int RunSimulatedIntro(const std::vector<std::string>& options, const std::filesystem::path& folder) {
    test_support::Launch launch;
    launch.argv = {QVN_HOST_INTRO, "--headless"};
    launch.argv.insert(launch.argv.end(), options.begin(), options.end());
    launch.workingDirectory = folder;
    launch.out = test_support::Output::AppendedTo(folder / "intro.log");
    launch.err = test_support::Output::WithStandardOutput();
    launch.timeout = kSimulationTimeout;
    const auto result = test_support::Run(launch);
    if (result.timedOut) throw std::runtime_error("the simulated intro did not end");
    return result.status;
}

}  // namespace dostest
