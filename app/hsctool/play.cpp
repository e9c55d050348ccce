// hsctool play: the module through the sound device in real time, with a
// one-line display of where the song is.
#include <cstdio>
#include <deque>
#include <thread>

#include "app/common/process.h"
#include "app/common/progress.h"
#include "app/common/sound_queue.h"
#include "app/hsctool/commands.h"
#include "app/hsctool/playback.h"
#include "app/hsctool/song_length.h"
#include "app/lazy/sdl_library.h"
#include "platform/music/music.h"

namespace hsctool {
namespace {

// Virtual time made per step, and how much of it the device queue holds
// ahead of what is heard: small enough for Ctrl-C to stop the sound at once.
constexpr double kSliceSeconds = 0.02;
constexpr double kQueuedSeconds = 0.12;
constexpr std::chrono::milliseconds kPollInterval{5};
// "Until stopped": far longer than anyone listens.
constexpr double kForever = 1e6;

// Where the song was when a slice was made: shown when that slice is heard.
struct Mark {
    std::uint64_t sample = 0;  // first sample after the slice
    platform::MusicPlace place;
    bool fading = false;
};

std::string Display(const Mark& mark, double heard) {
    const int minutes = static_cast<int>(heard / 60);
    char text[80];
    std::snprintf(text, sizeof text, "position %2d  row %2d  %d:%04.1f%s", mark.place.position, mark.place.row,
                  minutes, heard - 60.0 * minutes, mark.fading ? "  fading" : "");
    return text;
}

}  // namespace

int RunPlay(const CommandLine& line) {
    // Ctrl-C ends the playing at the next slice, the chip silenced, instead of the program at once.
    app_common::CatchInterrupts(app_common::OnInterrupt::Stop);
    const std::optional<CheckedModule> module = LoadModule(line.files[0]);
    if (!module) return kExitFailed;
    std::string error;
    const auto song = SongOf(line, line.files[0], *module, error);
    const auto length = song ? LengthOf(line, *song, true, error) : std::nullopt;
    if (!length) {
        std::fprintf(stderr, "hsctool: %s\n", error.c_str());
        return kExitUsage;
    }
    // SDL is loaded here, for the sound device, and by no other command.
    if (const auto why = app_lazy::LoadSdl()) {
        std::fprintf(stderr, "hsctool: play: no sound device: cannot load SDL: %s\n", why->c_str());
        return kExitFailed;
    }
    app_common::SoundQueue device(sim::Opl2::kSampleRate);
    if (!device.Ok()) {
        std::fprintf(stderr, "hsctool: play: no sound device: %s\n", device.Error().c_str());
        return kExitFailed;
    }
    app_common::StatusLine display;
    std::deque<Mark> marks;
    std::uint64_t made = 0;
    const auto heard = [&] { return made - std::min(made, device.Queued()); };
    const auto show = [&](bool force) {
        const std::uint64_t at = heard();
        while (marks.size() > 1 && marks.front().sample <= at) marks.pop_front();
        if (!marks.empty()) {
            display.Show(Display(marks.front(), static_cast<double>(at) / sim::Opl2::kSampleRate), force);
        }
    };
    const auto interrupted = [] { return app_common::InterruptSignal() != 0; };

    RenderSamples(
        module->bytes,
        {length->endless ? static_cast<sim::Nanoseconds>(kForever * sim::kSecond) : length->length, line.fadeAt,
         line.start, line.muted},
        line.opl == "fast" ? sim::Opl2::Core::Fast : sim::Opl2::Core::Nuked,
        [&](std::span<const std::int16_t> samples) {
            made += samples.size();
            const auto state = platform::CurrentMusicState();
            marks.push_back({made, platform::CurrentMusicPlace(),
                             state == platform::MusicState::Fading || state == platform::MusicState::Faded});
            device.Queue(samples);
            // The device's pace is the player's: wait while the queue is full.
            const auto full = static_cast<std::uint64_t>(kQueuedSeconds * sim::Opl2::kSampleRate);
            while (device.Queued() > full && !interrupted()) {
                std::this_thread::sleep_for(kPollInterval);
                show(false);
            }
            show(false);
            return !interrupted();
        },
        kSliceSeconds, /*aheadSeconds=*/0);

    // Stopped: the sound ends now. Else what is queued plays out.
    if (interrupted()) device.Clear();
    while (device.Queued() > 0 && !interrupted()) {
        std::this_thread::sleep_for(kPollInterval);
        show(false);
    }
    if (interrupted()) device.Clear();
    show(true);
    display.Finish();
    if (const int signal = app_common::InterruptSignal(); signal != 0) return 128 + signal;
    return kExitDone;
}

}  // namespace hsctool
