/*
 * Carries out the tool's commands: each Run function here loads or builds a module, passes it to
 * the code that renders, traces, dumps or describes it, and turns the outcome into an exit status.
 * LoadModule prints its own failure, so its callers just return kExitFailed. The two checks stand
 * apart from the Run functions, which do not repeat them. line.files is indexed with no size
 * check, so the command line must already hold the files its command needs.
 */
#include "app/hsctool/commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/common/output_file.h"
#include "app/common/process.h"
#include "app/common/progress.h"
#include "app/common/same_file.h"
#include "app/hsctool/chip_render.h"
#include "app/hsctool/render_format.h"
#include "app/hsctool/sound_file.h"
#include "app/hsctool/playback.h"
#include "app/hsctool/text_out.h"
#include "tools/module_file/describe.h"
#include "tools/score/score.h"

namespace hsctool {
namespace {

constexpr double kLongestDefaultRender = 600;
// Caps only the length worked out for a fade; a length given with --seconds is passed on unchanged
// here.
constexpr double kMaxRender = 3600;
constexpr double kFadedTail = 0.25;
constexpr int kDefaultTraceTicks = 64;

// Any name but "fast" gives the Nuked core, so a misspelt one raises no error here.
sim::Opl2::Core CoreNamed(const std::string& name) {
    return name == "fast" ? sim::Opl2::Core::Fast : sim::Opl2::Core::Nuked;
}

int Failed(const char* error) {
    std::fprintf(stderr, "hsctool: %s\n", error);
    return kExitFailed;
}

}  // namespace

int CheckOutput(const std::string& path) {
    if (const auto why = app_common::WhyNotWritable(path)) {
        std::fprintf(stderr, "hsctool: cannot write %s: %s\n", path.c_str(), why->c_str());
        return kExitUsage;
    }
    return kExitDone;
}

int CheckOutputIsNotInput(const CommandLine& line) {
    const std::string& c = line.command;
    // Leaves before files[0] is read, so play needs no file name for this check.
    if (c == "play") return kExitDone;
    const app_common::NamedFile input{c == "build" ? "SCORE" : "FILE.hsc", line.files[0]};
    // render and build write their OUT file; the others print to standard output.
    app_common::NamedFile output{"", std::string(app_common::kStandardOutput)};
    if (c == "render") output = {"OUT", line.files[1]};
    if (c == "build") output = {"OUT.hsc", line.files[1]};
    if (const auto same = app_common::FindSameFile({&input, 1}, {&output, 1})) {
        std::fprintf(stderr, "hsctool: %s\n", same->c_str());
        return kExitUsage;
    }
    return kExitDone;
}

std::optional<CheckedModule> LoadModule(const std::string& path) {
    module_file::LoadResult loaded = module_file::LoadModule(path);
    if (!loaded.error.empty()) {
        Failed(loaded.error.c_str());
        return std::nullopt;
    }
    // The member of a local struct is not moved by itself on return; without std::move the module
    // would be copied.
    return std::move(loaded.module);
}

double DefaultLength(const CommandLine& line, const CheckedModule& module) {
    // Faded: until the fade has run its 63 ticks, and a little for the last release.
    if (line.fadeAt) return std::min(kMaxRender, *line.fadeAt + kFadeSeconds + kFadedTail);
    // The tick count becomes a double before it is multiplied, and a pass longer than 600 s is cut
    // to 600.
    return std::min(kLongestDefaultRender, static_cast<double>(module.walk.PassTicks()) * module_file::kTickSeconds);
}

int RunRender(const CommandLine& line) {
    const std::optional<CheckedModule> module = LoadModule(line.files[0]);
    if (!module) return kExitFailed;
    // Dereferenced without a test: the OUT name must already be one that RenderFormatOf knows.
    const RenderFormat& format = *RenderFormatOf(line.files[1]);
    // These two formats leave before the signal handling and the sample sink below are set up.
    if (format.kind == RenderKind::Vgm || format.kind == RenderKind::Dro) return RenderChipFile(line, *module, format);
    const double seconds = line.seconds.value_or(DefaultLength(line, *module));
    // SIGINT and SIGTERM end the rendering at the next slice: a file is
    // then left as it was, standard output keeps what it got with the
    // header made right where it can.
    app_common::CatchInterrupts(app_common::OnInterrupt::Stop);
    const auto interrupted = [] { return app_common::InterruptSignal() != 0; };
    const std::string& target = line.files[1];
    try {
        // Counted at the chip's sample rate and not at --rate, because that is the rate of the
        // samples Append receives. Rounding avoids losing a sample when the product falls just
        // under a whole number.
        const auto expected = static_cast<std::uint64_t>(std::llround(seconds * sim::Opl2::kSampleRate));
        const auto sound = OpenSoundFile(target, format, line.rate.value_or(format.defaultRate), expected);
        app_common::StatusLine progress;
        std::uint64_t rendered = 0;
        RenderSamples(
            module->bytes, seconds, CoreNamed(line.opl),
            [&](std::span<const std::int16_t> samples) {
                sound->Append(samples);
                rendered += samples.size();
                if (progress.Due()) {
                    char text[80];
                    const double done = static_cast<double>(rendered) / sim::Opl2::kSampleRate;
                    std::snprintf(text, sizeof text, "render: %.1f of %.1f s (%.0f%%)", done, seconds,
                                  100.0 * done / seconds);
                    progress.Show(text);
                }
                // False ends the rendering. After a failed write with no signal, control still
                // reaches Close below.
                return !sound->Failed() && !interrupted();
            },
            line.fadeAt);
        // Takes the status line away before a message can be printed over it.
        progress.Clear();
        // Tested once more after rendering, so a signal that arrives after the last slice also
        // counts as a stop and Close is skipped.
        if (const int signal = app_common::InterruptSignal(); signal != 0) {
            const bool toStandardOutput = app_common::IsStandardOutput(target);
            if (toStandardOutput) sound->CloseCut();
            // The joined string is a temporary that lives until the end of this full expression,
            // long enough for fprintf to read it.
            std::fprintf(stderr, "hsctool: render: stopped by %s after %.1f s; %s\n", strsignal(signal),
                         static_cast<double>(rendered) / sim::Opl2::kSampleRate,
                         toStandardOutput ? "standard output holds that much" : (target + " not written").c_str());
            // The shell's convention for death by signal: SIGINT (2) gives 130, SIGTERM (15) gives
            // 143.
            return 128 + signal;
        }
        sound->Close();
    } catch (const std::runtime_error& e) {
        return Failed(e.what());
    }
    return kExitDone;
}

int RunTrace(const CommandLine& line) {
    const std::optional<CheckedModule> module = LoadModule(line.files[0]);
    if (!module) return kExitFailed;
    TextOut out;
    // Each tick prints a heading and then its writes as hex register and value: 0x01 written to
    // register 0x20 appears as "20 01". A tick without writes would leave its heading alone, and a
    // failed output stops the trace.
    TraceTicks(module->bytes, line.ticks.value_or(kDefaultTraceTicks),
               [&](int tick, std::span<const sim::Opl2::Write> writes) {
                   out.Printf("tick %d\n", tick);
                   for (const sim::Opl2::Write& w : writes) out.Printf("%02X %02X\n", w.reg, w.value);
                   return !out.Failed();
               });
    return out.Finish();
}

int RunBuild(const CommandLine& line) {
    const module_file::LoadResult built = module_file::BuildModule(line.files[0]);
    // The module is complete in memory before OUT is opened, so a score that does not build leaves
    // an existing OUT as it was.
    if (!built.error.empty()) return Failed(built.error.c_str());
    try {
        app_common::WriteWholeFile(line.files[1], built.module.bytes);
    } catch (const app_common::OutputError& e) {
        return Failed(e.what());
    }
    return kExitDone;
}

int RunDump(const CommandLine& line) {
    const std::optional<CheckedModule> module = LoadModule(line.files[0]);
    if (!module) return kExitFailed;
    TextOut out;
    out.Put(score::Dump(module->bytes));
    return out.Finish();
}

int RunInfo(const CommandLine& line) {
    const std::optional<CheckedModule> module = LoadModule(line.files[0]);
    if (!module) return kExitFailed;
    TextOut out;
    out.Put(module_file::DescribeModule(*module));
    return out.Finish();
}

}  // namespace hsctool
