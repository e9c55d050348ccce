// hsctool play: modules through the sound device in real time, one after
// the other, with keys to pause, seek and move through the list, and a
// one-line display of where the song is.
#include <cstdio>
#include <deque>
#include <filesystem>
#include <thread>

#include "app/common/process.h"
#include "app/common/progress.h"
#include "app/common/sound_queue.h"
#include "app/hsctool/commands.h"
#include "app/hsctool/playback.h"
#include "app/hsctool/song_length.h"
#include "app/hsctool/terminal_keys.h"
#include "app/lazy/sdl_library.h"
#include "formats/hsc_layout.h"
#include "platform/music/music.h"

namespace hsctool {
namespace {

// Virtual time made per step, and how much of it the device queue holds
// ahead of what is heard: small enough for Ctrl-C to stop the sound at once.
constexpr double kSliceSeconds = 0.02;
constexpr double kQueuedSeconds = 0.12;
constexpr std::chrono::milliseconds kPollInterval{5};
// "Until stopped": far longer than anyone listens.
constexpr sim::Nanoseconds kForever = sim::Nanoseconds{1'000'000} * sim::kSecond;

std::uint64_t SampleOf(sim::Nanoseconds t) { return sim::Opl2::SampleAt(t); }

std::string Clock(double seconds) {
    const int minutes = static_cast<int>(seconds / 60);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%04.1f", minutes, seconds - 60.0 * minutes);
    return text;
}

// A module of the list, read and checked before any plays.
struct Entry {
    std::string path;
    CheckedModule module;
    module_file::SongWalk song;
    SongLength length;
};

// How the playing of one module ended.
enum class Outcome { Ended, Next, Previous, Quit, Interrupted };

// Where the song was when a slice was made: shown when that slice is heard.
struct Mark {
    std::uint64_t sample = 0;  // first sample after the slice
    platform::MusicPlace place;
    std::uint64_t songSample = 0;  // the song's clock there
    bool fading = false;
};

class Player {
public:
    Player(app_common::SoundQueue& device, TerminalKeys& keys, const CommandLine& line, std::size_t count)
        : device_(device), keys_(keys), line_(line), count_(count) {}

    Outcome Play(const Entry& entry, std::size_t index);

private:
    // Handles the keys pressed since the last call (the seeks only while
    // the music plays); false when the playing ends.
    bool TakeKeys(bool seeking);
    // The pass of the path the song's clock is in, at `step`.
    int PassAt(int step) const;
    // Row 0 of the path's `step` in its `pass`-th pass, at once.
    void Seek(int step, int pass);
    void Show(bool force);
    std::string Display(const Mark& mark, std::uint64_t songSample) const;

    app_common::SoundQueue& device_;
    TerminalKeys& keys_;
    const CommandLine& line_;
    std::size_t count_;
    app_common::StatusLine display_;

    // The module playing.
    const Entry* entry_ = nullptr;
    std::size_t index_ = 0;
    std::vector<int> stepOf_;  // song position -> step of the path, or -1
    std::uint64_t made_ = 0;        // samples queued
    std::uint64_t songSample_ = 0;  // the song's clock at made_, moved by seeks
    std::uint64_t endSample_ = 0;   // where the song's clock ends the playing
    int step_ = 0;                  // of the path the player is in
    int pass_ = 0;                  // and its pass
    bool paused_ = false;
    Outcome outcome_ = Outcome::Ended;
    std::deque<Mark> marks_;
};

std::string Player::Display(const Mark& mark, std::uint64_t songSample) const {
    const module_file::SongWalk& song = entry_->song;
    // Until stopped: the length of a pass, to the loop's second start.
    const std::string length =
        entry_->length.endless ? "pass " + Clock(static_cast<double>(StepTime(song, song.loopStart, 1)) / sim::kSecond)
                               : Clock(entry_->length.Seconds());
    std::string which;
    if (count_ > 1) {
        which = "[" + std::to_string(index_ + 1) + "/" + std::to_string(count_) + "] " +
                std::filesystem::path(entry_->path).filename().string() + "  ";
    }
    char text[256];
    std::snprintf(text, sizeof text, "%sposition %2d  pattern %2d  row %2d  %s / %s%s%s", which.c_str(),
                  mark.place.position, mark.place.pattern, mark.place.row,
                  Clock(static_cast<double>(songSample) / sim::Opl2::kSampleRate).c_str(), length.c_str(),
                  mark.fading ? "  fading" : "", paused_ ? "  paused" : "");
    return text;
}

void Player::Show(bool force) {
    const std::uint64_t heard = made_ - std::min(made_, device_.Queued());
    while (marks_.size() > 1 && marks_.front().sample <= heard) marks_.pop_front();
    if (marks_.empty()) return;
    const Mark& mark = marks_.front();
    // The clock as heard: the mark's, less what of its slice is still queued.
    const std::uint64_t behind = std::min(mark.sample - std::min(mark.sample, heard), mark.songSample);
    display_.Show(Display(mark, mark.songSample - behind), force);
}

void Player::Seek(int step, int pass) {
    const auto& path = entry_->song.pass;
    platform::SetMusicPosition(static_cast<std::uint8_t>(path[static_cast<std::size_t>(step)].position));
    step_ = step;
    pass_ = pass;
    songSample_ = SampleOf(StepTime(entry_->song, step, pass));
    // What was queued from before is not heard.
    device_.Clear();
    marks_.clear();
    marks_.push_back({made_, platform::CurrentMusicPlace(), songSample_, false});
}

int Player::PassAt(int step) const {
    const auto& song = entry_->song;
    if (step < song.loopStart) return 0;
    const sim::Nanoseconds first = StepTime(song, step, 0);
    const sim::Nanoseconds loop = StepTime(song, step, 1) - first;
    // The clock counts samples: a millisecond's grace for their rounding.
    const auto clock =
        static_cast<sim::Nanoseconds>(static_cast<double>(songSample_) / sim::Opl2::kSampleRate * sim::kSecond);
    return clock + sim::kMillisecond < first ? 0 : static_cast<int>((clock + sim::kMillisecond - first) / loop);
}

bool Player::TakeKeys(bool seeking) {
    const auto& song = entry_->song;
    const int last = static_cast<int>(song.pass.size()) - 1;
    // One key at a time, shown before the next is taken.
    const Key key = keys_.Read();
    if (!seeking && (key == Key::Forward || key == Key::Back)) return true;
    switch (key) {
        case Key::None: return true;
        case Key::Pause:
            paused_ = !paused_;
            if (paused_) device_.Pause();
            else device_.Resume();
            break;
        case Key::Quit: outcome_ = Outcome::Quit; return false;
        case Key::Next: outcome_ = Outcome::Next; return false;
        case Key::Previous: outcome_ = Outcome::Previous; return false;
        case Key::Forward: {
            const bool wraps = step_ == last;
            const int step = wraps ? song.loopStart : step_ + 1;
            const int pass = wraps ? pass_ + 1 : pass_;
            if (!entry_->length.endless && SampleOf(StepTime(song, step, pass)) >= endSample_) {
                outcome_ = Outcome::Ended;  // past the last position played
                return false;
            }
            Seek(step, pass);
            break;
        }
        case Key::Back:
            if (pass_ > 0 && step_ == song.loopStart) Seek(last, pass_ - 1);
            else Seek(std::max(0, step_ - 1), pass_);
            break;
    }
    Show(true);
    return true;
}

Outcome Player::Play(const Entry& entry, std::size_t index) {
    entry_ = &entry;
    index_ = index;
    stepOf_.assign(formats::hsc::kSongPositions, -1);
    for (std::size_t i = 0; i < entry.song.pass.size(); ++i) {
        stepOf_[static_cast<std::size_t>(entry.song.pass[i].position)] = static_cast<int>(i);
    }
    made_ = songSample_ = 0;
    endSample_ = entry.length.endless ? SampleOf(kForever) : SampleOf(entry.length.length);
    step_ = pass_ = 0;
    outcome_ = Outcome::Ended;
    marks_.clear();
    const auto interrupted = [] { return app_common::InterruptSignal() != 0; };
    const auto full = static_cast<std::uint64_t>(kQueuedSeconds * sim::Opl2::kSampleRate);
    bool first = true;

    const Playing playing{kForever, line_.fadeAt, line_.start, line_.muted};
    RenderSamples(
        entry.module.bytes, playing, CoreNamed(line_.opl),
        [&](std::span<const std::int16_t> samples) {
            // The song's clock ends the playing, seeks or not.
            samples = samples.first(static_cast<std::size_t>(
                std::min<std::uint64_t>(samples.size(), endSample_ - std::min(endSample_, songSample_))));
            made_ += samples.size();
            songSample_ += samples.size();
            const platform::MusicPlace place = platform::CurrentMusicPlace();
            if (const int step = stepOf_[place.position]; step >= 0) {
                step_ = step;
                pass_ = PassAt(step);
            }
            const auto state = platform::CurrentMusicState();
            marks_.push_back({made_, place, songSample_,
                              state == platform::MusicState::Fading || state == platform::MusicState::Faded});
            device_.Queue(samples);
            Show(first);
            first = false;
            // The device's pace is the player's: wait while the queue is full or paused.
            bool more = TakeKeys(true);
            while (more && (device_.Queued() > full || paused_) && !interrupted()) {
                std::this_thread::sleep_for(kPollInterval);
                Show(false);
                more = TakeKeys(true);
            }
            if (interrupted()) outcome_ = Outcome::Interrupted;
            return more && !interrupted() && songSample_ < endSample_;
        },
        kSliceSeconds, /*aheadSeconds=*/0);

    // Ended: what is queued plays out. Else the sound ends now.
    while (outcome_ == Outcome::Ended && device_.Queued() > 0 && !interrupted()) {
        std::this_thread::sleep_for(kPollInterval);
        Show(false);
        if (!TakeKeys(false)) break;
    }
    if (interrupted()) outcome_ = Outcome::Interrupted;
    if (outcome_ != Outcome::Ended) device_.Clear();
    if (paused_) device_.Resume();
    paused_ = false;
    Show(true);
    display_.Finish();
    return outcome_;
}

}  // namespace

int RunPlay(const CommandLine& line) {
    // Ctrl-C ends the playing at the next slice, the chip silenced, instead of the program at once.
    app_common::CatchInterrupts(app_common::OnInterrupt::Stop);
    // Every module read and checked before the first plays. One alone plays
    // until stopped by default, those of a list one pass each.
    std::vector<Entry> list;
    for (const std::string& path : line.files) {
        std::optional<CheckedModule> module = LoadModule(path);
        if (!module) return kExitFailed;
        std::string error;
        const auto song = SongOf(line, path, *module, error);
        const auto length = song ? LengthOf(line, *song, line.files.size() == 1, error) : std::nullopt;
        if (!length) {
            std::fprintf(stderr, "hsctool: %s\n", error.c_str());
            return kExitUsage;
        }
        list.push_back({path, std::move(*module), *song, *length});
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
    TerminalKeys keys;
    if (!keys.Unavailable().empty()) {
        std::fprintf(stderr, "hsctool: play: %s: no keys (Ctrl-C stops)\n", keys.Unavailable().c_str());
    }
    Player player(device, keys, line, list.size());
    for (std::size_t i = 0; i < list.size();) {
        switch (player.Play(list[i], i)) {
            case Outcome::Ended:
            case Outcome::Next: ++i; break;
            case Outcome::Previous: i = i == 0 ? 0 : i - 1; break;
            case Outcome::Quit: return kExitDone;
            case Outcome::Interrupted: return 128 + app_common::InterruptSignal();
        }
    }
    return kExitDone;
}

}  // namespace hsctool
