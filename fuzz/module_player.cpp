// Fuzz harness: the input is a module file, taken as hsctool takes one.
// Any file of the instrument table and order list or more dumps to a score
// that builds back to its bytes. When the module check accepts the file,
// the music component plays it on a simulated PC for 2000 ticks, with a
// fade requested at tick 1000. The player reads the module unchecked, so a
// read past the file's end that the check let through is caught here (the
// simulated PC refuses reads past the data it was given).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/hsc_layout.h"
#include "formats/opl2_registers.h"
#include "platform/music/fade.h"
#include "platform/music/music.h"
#include "platform/sim/runner.h"
#include "sim/machine.h"
#include "tools/module_file/check.h"
#include "tools/score/score.h"

namespace {

constexpr int kTicks = 2000;
constexpr int kFadeTick = 1000;

sim::Machine::Options QuietMachine() {
    sim::Machine::Options options;
    options.render = false;
    options.synthesize = false;
    return options;
}

using Regs = formats::Opl2Registers;

bool IsCarrierLevel(std::uint8_t reg) {
    for (int c = 0; c < Regs::kChannels; ++c) {
        if (reg == Regs::Op(Regs::kLevel, Regs::CarrierOffset(c))) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A heap block of exactly the file's size, read in place.
    const std::vector<std::uint8_t> module(data, data + size);
    if (size >= formats::hsc::kMinModuleBytes) {
        const score::BuildResult rebuilt = score::Build(score::Dump(module));
        if (!rebuilt.error.empty() || rebuilt.module != module) std::abort();
    }

    const module_file::ModuleCheck check = module_file::CheckModule(module);
    if (!check.error.empty()) return 0;
    if (check.walk.pass.empty()) std::abort();

    sim::Machine machine(QuietMachine());
    const auto& log = machine.Opl().Log();
    std::size_t fadedFrom = 0;
    platform::sim_target::RunBare(machine, [&] {
        platform::StartMusic(hw::FarAddress(module), /*polling=*/true);
        for (int k = 1; k <= kTicks; ++k) {
            if (k == kFadeTick) platform::FadeMusic();
            platform::PollMusic();
            if (k == kFadeTick + platform::fade::kMaxLevel - 1) {
                if (platform::CurrentMusicState() != platform::MusicState::Faded) std::abort();
                fadedFrom = log.size();
            }
        }
        platform::StopMusic();
    });
    // Once faded out, every carrier the music sets stays at the greatest
    // attenuation (its key-scale bits as the music set them).
    for (std::size_t i = fadedFrom; i < log.size(); ++i) {
        if (IsCarrierLevel(log[i].reg) &&
            Regs::OpTotalLevel(0).Get(log[i].value) != Regs::OpTotalLevel(0).Max()) {
            std::abort();
        }
    }
    return 0;
}
