#include "app/intro/run.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

#include "app/common/process.h"
#include "app/intro/opl_log.h"
#include "app/intro/recorder.h"
#include "platform/sim/runner.h"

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

// Runs at each completed frame, inside the program's calls; observes and
// schedules only, as the machine allows there.
class FrameHook {
public:
    FrameHook(sim::Machine& machine, const Options& options, Window* window, Recorder& recorder)
        : machine_(machine), options_(options), window_(window), recorder_(recorder) {}

    void operator()(const sim::Frame& frame) {
        if (stopped_) return;
        const auto now = machine_.Now();
        // With synthesis on, the machine has made the samples up to this frame.
        const auto samples = machine_.Opl().TakeSamples();
        recorder_.Frame(now, frame);
        recorder_.Samples(samples);
        if (window_ != nullptr) window_->Frame(machine_, frame, samples);
        if (now >= options_.maxTime) throw TimeLimitReached{};
        if (app_common::InterruptSignal() != 0) throw InterruptReceived{};
    }

    // The run is over: later frames (while the state is read) are not part of it.
    void Stop() { stopped_ = true; }

private:
    sim::Machine& machine_;
    const Options& options_;
    Window* window_;
    Recorder& recorder_;
    bool stopped_ = false;
};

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

}  // namespace

Summary Run(const Options& options, Window* window, void (*program)(), std::ostream& log) {
    std::optional<Recorder> recorder;
    std::optional<OplLogFile> oplLog;
    try {
        recorder.emplace(options);
        if (!options.oplLog.empty()) oplLog.emplace(options.oplLog);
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
    machineOptions.render = window != nullptr || recorder->WantsFrames();
    machineOptions.synthesize = (window != nullptr && window->PlaysSound()) || recorder->WantsSamples();
    machineOptions.commandTail = options.commandTail;
    sim::Machine machine(machineOptions);
    // The log goes to its file as the run makes it; nothing else needs it kept.
    machine.Opl().KeepLog(false);
    if (oplLog) machine.Opl().OnWrite([&oplLog](const sim::Opl2::Write& write) { oplLog->Add(write); });
    for (const auto& key : options.keys) machine.ScheduleKey(key.at, key.keyWord);
    for (const auto at : options.ctrlBreaks) machine.ScheduleCtrlBreak(at);

    FrameHook hook(machine, options, window, *recorder);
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

    // The samples up to the end, taken before reading the state moves the clock on.
    std::vector<std::int16_t> remainingSamples;
    Summary summary;
    try {
        if (machineOptions.synthesize) {
            machine.Opl().RunUntil(machine.Now());
            remainingSamples = machine.Opl().TakeSamples();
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
        recorder->Samples(remainingSamples);
        for (const auto& note : recorder->Finish()) log << "intro: " << note << '\n';
    });
    if (oplLog) Output(summary, log, [&] { oplLog->Close(); });
    if (!options.summary.empty()) {
        Output(summary, log, [&] { WriteSummary(options.summary, summary); });
    }
    return summary;
}

}  // namespace app
