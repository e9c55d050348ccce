// hsctool render: each module into its output, the sound through the
// synthesis or the chip's writes as they are.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/common/output_file.h"
#include "app/common/process.h"
#include "app/common/progress.h"
#include "app/common/same_file.h"
#include "app/hsctool/chip_render.h"
#include "app/hsctool/commands.h"
#include "app/hsctool/playback.h"
#include "app/hsctool/render_format.h"
#include "app/hsctool/song_length.h"
#include "app/hsctool/sound_file.h"

namespace hsctool {
namespace {

namespace fs = std::filesystem;

// FILE OUT, or each FILE.hsc into -o's folder after its name.
std::vector<RenderTarget> RenderTargets(const CommandLine& line) {
    if (!line.outputDir) return {{line.files[0], line.files[1]}};
    std::vector<RenderTarget> targets;
    const std::string extension = line.format.value_or(".wav");
    for (const std::string& input : line.files) {
        targets.push_back({input, (fs::path(*line.outputDir) / fs::path(input).stem()).string() + extension});
    }
    return targets;
}

int Refused(const std::string& why) {
    std::fprintf(stderr, "hsctool: %s\n", why.c_str());
    return kExitUsage;
}

// The render of one module whose output has passed the checks.
int RenderOne(const CommandLine& line, const RenderTarget& target, const CheckedModule& module,
              const SongLength& length, const std::string& label) {
    const RenderFormat& format = *RenderFormatOf(target.output);
    const Playing playing{length.length, line.fadeAt, line.start, line.muted};
    if (format.kind == RenderKind::Vgm || format.kind == RenderKind::Dro) {
        return RenderChipFile(target, module, format, playing, length.loop);
    }
    const double seconds = length.Seconds();
    const auto interrupted = [] { return app_common::InterruptSignal() != 0; };
    try {
        const auto expected = static_cast<std::uint64_t>(std::llround(seconds * sim::Opl2::kSampleRate));
        const auto sound = OpenSoundFile(target.output, format, line.rate.value_or(format.defaultRate), expected);
        app_common::StatusLine progress;
        std::uint64_t rendered = 0;
        RenderSamples(module.bytes, playing, CoreNamed(line.opl), [&](std::span<const std::int16_t> samples) {
            sound->Append(samples);
            rendered += samples.size();
            if (progress.Due()) {
                char text[160];
                const double done = static_cast<double>(rendered) / sim::Opl2::kSampleRate;
                std::snprintf(text, sizeof text, "render%s: %.1f of %.1f s (%.0f%%)", label.c_str(), done, seconds,
                              100.0 * done / seconds);
                progress.Show(text);
            }
            return !sound->Failed() && !interrupted();
        });
        progress.Clear();
        if (const int signal = app_common::InterruptSignal(); signal != 0) {
            const bool toStandardOutput = app_common::IsStandardOutput(target.output);
            if (toStandardOutput) sound->CloseCut();
            const std::string kept =
                toStandardOutput ? "standard output holds that much" : target.output + " not written";
            std::fprintf(stderr, "hsctool: render: stopped by %s after %.1f s; %s\n", strsignal(signal),
                         static_cast<double>(rendered) / sim::Opl2::kSampleRate, kept.c_str());
            return 128 + signal;
        }
        sound->Close();
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "hsctool: %s\n", e.what());
        return kExitFailed;
    }
    return kExitDone;
}

}  // namespace

int CheckRenderOutputs(const CommandLine& line) {
    const std::vector<RenderTarget> targets = RenderTargets(line);
    std::vector<app_common::NamedFile> inputs, outputs;
    for (const RenderTarget& t : targets) {
        inputs.push_back({"FILE.hsc", t.input});
        outputs.push_back({line.outputDir ? "the output of " + t.input : "OUT", t.output});
    }
    if (line.outputDir) {
        if (const auto why = app_common::WhyNoDirectory(*line.outputDir)) {
            return Refused("-o " + *line.outputDir + ": " + *why);
        }
        // One output for each input: two of one name would write one file.
        for (std::size_t i = 0; i < targets.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (app_common::IsSameOutput(targets[i].output, targets[j].output)) {
                    return Refused(targets[j].input + " and " + targets[i].input + ": both would render to " +
                                   targets[i].output);
                }
            }
        }
    }
    // A folder still to be made holds nothing to look at.
    std::error_code missing;
    if (!line.outputDir || fs::is_directory(*line.outputDir, missing)) {
        for (const RenderTarget& t : targets) {
            if (const int status = CheckOutput(t.output); status != kExitDone) return status;
        }
    }
    if (const auto same = app_common::FindSameFile(inputs, outputs)) return Refused(*same);
    // Every output has the one format.
    if (const auto why = WhyNotRendered(targets.front().output, line.rate)) {
        return Refused(*why + " (see hsctool --help)");
    }
    return kExitDone;
}

int RunRender(const CommandLine& line) {
    struct Job {
        RenderTarget target;
        CheckedModule module;
        SongLength length;
    };
    // Every input read and its song's length found before the first output is written.
    std::vector<Job> jobs;
    for (const RenderTarget& target : RenderTargets(line)) {
        std::optional<CheckedModule> module = LoadModule(target.input);
        if (!module) return kExitFailed;
        std::string error;
        const auto song = SongOf(line, target.input, *module, error);
        const auto length = song ? LengthOf(line, *song, false, error) : std::nullopt;
        if (!length) return Refused(error);
        jobs.push_back({target, std::move(*module), *length});
    }
    if (line.outputDir) {
        std::error_code error;
        fs::create_directories(*line.outputDir, error);
        if (error) {
            std::fprintf(stderr, "hsctool: cannot make %s: %s\n", line.outputDir->c_str(), error.message().c_str());
            return kExitFailed;
        }
    }
    // SIGINT and SIGTERM end the rendering at the next slice: a file is
    // then left as it was (those before it are done), standard output keeps
    // what it got with the header made right where it can.
    app_common::CatchInterrupts(app_common::OnInterrupt::Stop);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        // "render 2/3 b.hsc: ..." in the progress of a list.
        std::string label;
        if (jobs.size() > 1) label = " " + std::to_string(i + 1) + "/" + std::to_string(jobs.size()) + " " + jobs[i].target.input;
        const int status = RenderOne(line, jobs[i].target, jobs[i].module, jobs[i].length, label);
        if (status != kExitDone) return status;
    }
    return kExitDone;
}

}  // namespace hsctool
