#include "app/hsctool/chip_render.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "app/common/output_file.h"
#include "app/common/version.h"
#include "app/hsctool/commands.h"
#include "app/hsctool/dro_file.h"
#include "app/hsctool/playback.h"
#include "app/hsctool/vgm_file.h"
#include "sim/pic_timer/timer_tick.h"

namespace hsctool {
namespace {

constexpr double kLongestPass = 600;  // seconds, as render's default length

// One pass of the song as the module check walks it: from StartMusic to the
// tick that plays the first row of the position the song repeats from
// (tick 1 plays the first row), and the loop from that position's first
// visit.
struct Pass {
    sim::Nanoseconds end = 0;
    sim::Nanoseconds loop = 0;
};

Pass OnePass(const module_file::SongWalk& walk) {
    long beforeLoop = 0;
    for (int i = 0; i < walk.loopStart; ++i) beforeLoop += walk.pass[static_cast<std::size_t>(i)].ticks;
    return {sim::timer::TickTime(static_cast<std::uint64_t>(1 + walk.PassTicks())),
            sim::timer::TickTime(static_cast<std::uint64_t>(1 + beforeLoop))};
}

}  // namespace

int RenderChipFile(const CommandLine& line, const module_file::CheckedModule& module, const RenderFormat& format) {
    const std::string& path = line.files[1];
    std::optional<Pass> pass;
    double seconds = 0;
    if (line.seconds || line.fadeAt) {
        seconds = line.seconds.value_or(DefaultLength(line, module));
    } else {
        pass = OnePass(module.walk);
        seconds = static_cast<double>(pass->end) / sim::kSecond;
        if (seconds > kLongestPass) {
            pass.reset();
            seconds = kLongestPass;
        }
    }
    ChipWrites chip = CaptureWrites(module.bytes, seconds, line.fadeAt);
    if (pass) {
        chip.length = pass->end;
        if (format.kind == RenderKind::Vgm) chip.loop = pass->loop;
    }
    try {
        std::vector<std::uint8_t> bytes;
        if (format.kind == RenderKind::Vgm) {
            VgmNames names;
            names.track = std::filesystem::path(line.files[0]).stem().string();
            names.system = "IBM PC with AdLib";
            names.madeBy = "hsctool " + std::string(app_common::ProjectVersion());
            bytes = VgmFile(chip, names);
        } else {
            bytes = DroFile(chip);
        }
        app_common::WriteWholeFile(path, bytes);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "hsctool: %s\n", e.what());
        return kExitFailed;
    }
    return kExitDone;
}

}  // namespace hsctool
