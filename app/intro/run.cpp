#include "app/intro/run.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

#include "app/common/process.h"
#include "app/common/progress.h"
#include "app/intro/opl_log.h"
#include "app/intro/recorder.h"
#include "app/intro/video_out.h"
#include "platform/sim/current_machine.h"
#include "platform/sim/runner.h"
#include "sim/vga/vga.h"

namespace app {
namespace {

// Thrown from the frame hook to stop a run at the time limit; it unwinds
// through the program's calls to Run.
struct TimeLimitReached {};
// Likewise after SIGINT or SIGTERM.
struct InterruptReceived {};

std::string Seconds(sim::Nanoseconds t) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(t) / sim::kSecond);
    return text;
}

constexpr sim::Nanoseconds kFrameTime = sim::vga::TimeOfDot(sim::vga::kDotsPerFrame);

// Runs at each completed frame, inside the program's calls; observes and
// schedules only, as the machine allows there.
class FrameHook {
public:
    FrameHook(sim::Machine& machine, const Options& options, Window* window, Recorder& recorder, VideoOut* video)
        : machine_(machine), options_(options), window_(window), recorder_(recorder), video_(video) {}

    void operator()(const sim::Frame& frame) {
        if (stopped_) return;
        const auto now = machine_.Now();
        // With synthesis on, the samples up to this frame are asked for and
        // rendered in the background; those ready are taken without waiting,
        // unless the sound device is running short.
        const bool wait = window_ != nullptr && window_->NeedsSamples();
        const auto samples = machine_.Opl().TakeSamples(wait ? sim::Opl2::Wait::All : sim::Opl2::Wait::None);
        samplesTaken_ += samples.size();
        // Only frames drawn can be kept (their pixels are stale otherwise).
        assert(machine_.RenderingFrames() || !recorder_.WantsFrameBefore(now + 1));
        recorder_.Frame(now, frame);
        recorder_.Samples(samples);
        if (video_ != nullptr) {
            video_->Frame(now, frame);
            video_->Samples(samples);
        }
        if (window_ != nullptr) window_->Frame(machine_, frame, samples);
        // Headless, the next frame is drawn only if the recorder may keep
        // it (it is handed over within a frame's time of its completion) or
        // there is a video, which takes them all.
        if (window_ == nullptr) {
            machine_.RenderFrames(video_ != nullptr ||
                                  recorder_.WantsFrameBefore(machine_.NextFrameAt() + kFrameTime));
            ShowProgress(now, frame);
        }
        // A window runs until the user ends it.
        if (window_ == nullptr && now >= options_.maxTime) throw TimeLimitReached{};
        if (app_common::InterruptSignal() != 0) throw InterruptReceived{};
    }

    // The run is over: later frames (while the state is read) are not part of it.
    void Stop() {
        stopped_ = true;
        progress_.Clear();
    }
    std::uint64_t SamplesTaken() const { return samplesTaken_; }

private:
    sim::Machine& machine_;
    const Options& options_;
    Window* window_;
    Recorder& recorder_;
    VideoOut* video_;
    bool stopped_ = false;
    std::uint64_t samplesTaken_ = 0;
    app_common::StatusLine progress_;

    // Headless work that takes a while (every frame as PNG, a video): how far it is.
    void ShowProgress(sim::Nanoseconds now, const sim::Frame& frame) {
        if (!(options_.everyFrame || video_ != nullptr) || !progress_.Due()) return;
        char text[96];
        std::snprintf(text, sizeof text, "intro: virtual second %.1f of at most %g, frame %llu",
                      static_cast<double>(now) / sim::kSecond, static_cast<double>(options_.maxTime) / sim::kSecond,
                      static_cast<unsigned long long>(frame.number + 1));
        progress_.Show(text);
    }
};

// Hands `sink` the samples from the last frame's up to `end`, as the
// background rendering makes them.
template <typename Sink>
void TakeRemainingSamples(sim::Opl2& opl, std::uint64_t taken, std::uint64_t end, Sink sink) {
    while (taken < end) {
        const auto samples = opl.TakeSamples(sim::Opl2::Wait::Some);
        if (samples.empty()) break;
        const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(samples.size(), end - taken));
        sink(std::span(samples).first(take));
        taken += take;
    }
}

// Writes one output; the first failure turns the run into a failed one.
template <typename Write>
void Output(Summary& summary, std::ostream& log, Write write) {
    try {
        write();
    } catch (const std::exception& e) {
        log << "intro: " << e.what() << '\n';
        if (summary.outcome != Outcome::Failed) {
            summary.outcome = Outcome::Failed;
            summary.status = kStatusFailed;
            summary.error = e.what();
        }
    }
}

// Snapshots whose time the run did not reach. After a run that ended by
// itself they were asked for in error: a usage error, as one at or after
// --max-seconds is before the run. A run stopped otherwise only notes them.
void ReportSnapshotsNotTaken(Summary& summary, const Recorder& recorder, std::ostream& log) {
    for (const Snapshot& snapshot : recorder.SnapshotsNotTaken()) {
        char text[96];
        std::snprintf(text, sizeof text, "--snapshot: at second %.3f, but the run ended at second %.3f; ",
                      static_cast<double>(snapshot.at) / sim::kSecond, summary.virtualSeconds);
        const std::string message = text + snapshot.file + " not written";
        log << "intro: " << message << '\n';
        if (summary.outcome == Outcome::Exited && summary.status != kStatusUsage) {
            summary.status = kStatusUsage;
            summary.error = message;
        }
    }
}

}  // namespace

Summary Run(const Options& options, Window* window, const platform::Program& program, std::ostream& log) {
    std::optional<Recorder> recorder;
    std::optional<OplLogFile> oplLog;
    std::optional<VideoOut> video;
    try {
        recorder.emplace(options);
        if (!options.oplLog.empty()) oplLog.emplace(options.oplLog);
        if (!options.video.empty()) {
            video.emplace(options.video, VideoOut::Settings{.fps = options.videoFps,
                                                            .monitorAspect = options.aspect == Aspect::Monitor});
        }
    } catch (const std::exception& e) {
        log << "intro: " << e.what() << '\n';
        Summary failed;
        failed.outcome = Outcome::Failed;
        failed.status = kStatusFailed;
        failed.error = e.what();
        return failed;
    }

    sim::Machine::Options machineOptions;
    machineOptions.oplCore = options.oplCore;
    // Frame callbacks come with or without rendering; pixels are drawn only when shown or recorded.
    machineOptions.render = window != nullptr || recorder->WantsFrames() || video;
    machineOptions.synthesize = (window != nullptr && window->PlaysSound()) || recorder->WantsSamples() || video;
    machineOptions.commandTail = options.commandTail;
    sim::Machine machine(machineOptions);
    // The log goes to its file as the run makes it; nothing else needs it kept.
    machine.Opl().KeepLog(false);
    if (oplLog) machine.Opl().OnWrite([&oplLog](const sim::Opl2::Write& write) { oplLog->Add(write); });
    for (const auto& key : options.keys) machine.ScheduleKey(key.at, key.keyWord);
    for (const auto at : options.ctrlBreaks) machine.ScheduleCtrlBreak(at);

    FrameHook hook(machine, options, window, *recorder, video ? &*video : nullptr);
    machine.OnFrame([&hook](const sim::Frame& frame) { hook(frame); });

    Outcome outcome = Outcome::Exited;
    std::string error;
    try {
        platform::sim_target::RunOnMachine(machine, program);
    } catch (const TimeLimitReached&) {
        outcome = Outcome::TimedOut;
    } catch (const InterruptReceived&) {
        outcome = Outcome::Interrupted;
    } catch (const std::exception& e) {
        outcome = Outcome::Failed;
        error = e.what();
    } catch (...) {
        outcome = Outcome::Failed;
        error = "unknown exception";
    }
    hook.Stop();

    // The samples up to the end, asked for before reading the state moves
    // the clock on; taken at the end, after the pictures, while the
    // rendering catches up.
    std::uint64_t samplesAtEnd = 0;
    const sim::Nanoseconds end = machine.Now();
    Summary summary;
    try {
        // A run cut short leaves the program's handlers on the vectors, and
        // reading the state takes virtual time, so a tick may still run them.
        const platform::sim_target::UseMachine use(machine);
        if (machineOptions.synthesize) {
            machine.Opl().RunUntil(machine.Now());
            samplesAtEnd = machine.Opl().SamplesMade();
        }
        summary = Observe(machine);
    } catch (const std::exception& e) {
        if (outcome != Outcome::Failed) error = e.what();
        outcome = Outcome::Failed;
    }
    summary.outcome = outcome;
    switch (outcome) {
    case Outcome::Exited: break;
    case Outcome::TimedOut:
        summary.status = kStatusTimedOut;
        log << "intro: the run had not ended after " << Seconds(options.maxTime)
            << " virtual seconds (--max-seconds); stopped\n";
        break;
    case Outcome::Interrupted: {
        const int signal = app_common::InterruptSignal();
        summary.status = kStatusSignal + signal;
        char at[32];
        std::snprintf(at, sizeof at, "%.3f", summary.virtualSeconds);
        log << "intro: " << strsignal(signal) << " at virtual second " << at
            << "; stopped, the outputs hold the run so far\n";
        break;
    }
    case Outcome::Failed:
        summary.status = kStatusFailed;
        summary.error = "the run failed: " + error;
        log << "intro: " << summary.error << '\n';
        break;
    }

    Output(summary, log, [&] {
        for (const auto& note : recorder->FinishFrames()) log << "intro: " << note << '\n';
    });
    ReportSnapshotsNotTaken(summary, *recorder, log);
    // The samples from the last frame's on, to the WAV file and the video.
    Output(summary, log, [&] {
        if (recorder->WantsSamples() || video) {
            TakeRemainingSamples(machine.Opl(), hook.SamplesTaken(), samplesAtEnd,
                                 [&](std::span<const std::int16_t> samples) {
                                     recorder->Samples(samples);
                                     if (video) video->Samples(samples);
                                 });
        }
        recorder->FinishSound();
    });
    if (video) Output(summary, log, [&] { video->Finish(end); });
    if (oplLog) Output(summary, log, [&] { oplLog->Close(); });
    if (!options.summary.empty()) {
        Output(summary, log, [&] { WriteSummary(options.summary, summary); });
    }
    return summary;
}

}  // namespace app
