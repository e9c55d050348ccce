// The window's input path on the simulated clock: host events given to it
// at chosen frames of the intro's run, as the window gives them from the
// frame's callback. Alt+Pause stops the machine where it is (keys pressed
// meanwhile are passed over) and a run with a pause ends exactly as the
// same run without it; Ctrl+F5 saves the frame as the machine shows it;
// closing the window in a pause ends the intro as Ctrl-Break does.
#include <gtest/gtest.h>

#include <png.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

#include "app/intro/host_keys.h"
#include "app/intro/screenshots.h"
#include "app/intro/window_input.h"
#include "intro/data.h"
#include "intro/program.h"
#include "platform/sim/runner.h"
#include "sim/machine.h"
#include "tests/frame_png.h"
#include "tests/support/files.h"

namespace {

using app::WindowActions;
using app::WindowCommand;

constexpr std::uint16_t kSpaceWord = 0x3920;
constexpr std::uint64_t kPauseFrame = 150;  // 2.1 s: the bars run from 1.4 s
constexpr std::uint64_t kKeyFrame = 250;    // 3.6 s

SDL_Event KeyDown(SDL_Scancode host, Uint16 mod = 0, SDL_Keycode sym = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = host;
    event.key.keysym.sym = sym != 0 ? sym : SDL_SCANCODE_TO_KEYCODE(host);
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event Quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
}

const SDL_Event kAltPause = KeyDown(SDL_SCANCODE_PAUSE, KMOD_LALT, SDLK_PAUSE);
const SDL_Event kCtrlF5 = KeyDown(SDL_SCANCODE_F5, KMOD_LCTRL);
const SDL_Event kSpace = KeyDown(SDL_SCANCODE_SPACE);


sim::Machine::Options Drawn() {
    sim::Machine::Options options;
    options.synthesize = false;
    return options;
}

// The window as the machine's frame callback: at the frames of the script,
// its events go through the input path, which, while paused, asks for more
// (waits) until the pause ends.
class ScriptedWindow {
public:
    ScriptedWindow(sim::Machine& machine, std::map<std::uint64_t, std::vector<SDL_Event>> script,
                   const std::filesystem::path& screenshots)
        : machine_(machine), script_(std::move(script)), screenshots_(screenshots) {
        machine.OnFrame([this](const sim::Frame& frame) { AtFrame(frame); });
    }

    struct Taken {
        std::uint64_t frame;
        sim::Nanoseconds before, after;  // virtual time as the events were taken, and after
        std::vector<WindowActions> actions;
    };
    std::vector<Taken> taken;
    std::vector<std::filesystem::path> saved;
    std::vector<std::vector<sim::Rgb>> savedFrames;
    bool pausedAtSomeEvent = false;

private:
    void AtFrame(const sim::Frame& frame) {
        const auto events = script_.find(frame.number);
        if (events == script_.end()) return;
        pending_.assign(events->second.begin(), events->second.end());
        Taken step{frame.number, machine_.Now(), 0, {}};
        input_.TakeEvents(
            machine_,
            [&](SDL_Event& event, bool wait) {
                if (pending_.empty()) {
                    // A pause the script does not end: end it, and fail.
                    if (!wait) return false;
                    ADD_FAILURE() << "paused at frame " << frame.number << " with no event to come";
                    pending_.push_back(kAltPause);
                }
                pausedAtSomeEvent = pausedAtSomeEvent || wait;
                event = pending_.front();
                pending_.pop_front();
                return true;
            },
            [&](const WindowActions& actions) {
                step.actions.push_back(actions);
                if (actions.screenshot) {
                    saved.push_back(screenshots_.Save(frame));
                    savedFrames.push_back(frame.pixels);
                }
            });
        step.after = machine_.Now();
        taken.push_back(std::move(step));
    }

    sim::Machine& machine_;
    std::map<std::uint64_t, std::vector<SDL_Event>> script_;
    app::Screenshots screenshots_;
    app::WindowInput input_;
    std::deque<SDL_Event> pending_;
};

TEST(WindowKeys, TheWindowKeepsAltEnterCtrlF5AndAltPauseAndPassesTheRestOn) {
    struct Case {
        SDL_Scancode host;
        Uint16 mod;
        std::optional<WindowCommand> command;
    };
    const Case cases[] = {
        {SDL_SCANCODE_RETURN, KMOD_LALT, WindowCommand::FullScreen},
        {SDL_SCANCODE_KP_ENTER, KMOD_RALT, WindowCommand::FullScreen},
        {SDL_SCANCODE_F5, KMOD_LCTRL, WindowCommand::Screenshot},
        {SDL_SCANCODE_F5, KMOD_RCTRL, WindowCommand::Screenshot},
        {SDL_SCANCODE_PAUSE, KMOD_LALT, WindowCommand::Pause},
        {SDL_SCANCODE_F5, 0, std::nullopt},                         // F5 for the PC
        {SDL_SCANCODE_F5, KMOD_LCTRL | KMOD_LSHIFT, std::nullopt},  // Ctrl+Shift+F5 for the PC
        {SDL_SCANCODE_PAUSE, KMOD_LCTRL, std::nullopt},             // Ctrl-Break
        {SDL_SCANCODE_PAUSE, 0, std::nullopt},
        {SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LCTRL, std::nullopt},
    };
    for (const Case& c : cases) {
        const SDL_Event event = KeyDown(c.host, c.mod, c.host == SDL_SCANCODE_PAUSE ? SDLK_PAUSE : 0);
        EXPECT_EQ(app::WindowCommandFor(event.key.keysym), c.command)
            << SDL_GetScancodeName(c.host) << " with modifiers " << c.mod;
    }
}

TEST(WindowInput, APauseStopsTheMachineAndTheRunEndsAsTheSameRunWithoutIt) {
    test_support::ScratchDir scratch("window_pause");
    // With the pause: a space pressed while paused, a screenshot, the end of
    // the pause; later a space that ends the bars.
    sim::Machine paused(Drawn());
    ScriptedWindow window(paused,
                          {{kPauseFrame, {kAltPause, kSpace, kCtrlF5, kSpace, kAltPause}}, {kKeyFrame, {kSpace}}},
                          scratch.Path());
    const std::uint8_t pausedCode = platform::sim_target::RunOnMachine(paused, intro::BuiltInIntro());

    ASSERT_EQ(window.taken.size(), 2u);
    const auto& pause = window.taken[0];
    EXPECT_EQ(pause.before, pause.after) << "virtual time stands still in the pause";
    EXPECT_TRUE(window.pausedAtSomeEvent) << "the events of the pause were waited for";
    ASSERT_EQ(pause.actions.size(), 5u);
    EXPECT_TRUE(pause.actions[0].pauseChanged);
    EXPECT_TRUE(pause.actions[2].screenshot);
    EXPECT_TRUE(pause.actions[4].pauseChanged);
    EXPECT_TRUE(pause.actions[4].resetPacing) << "the wall clock is paired anew after the pause";

    // Without the pause: the space at the same virtual time as the window gave it.
    sim::Machine plain(Drawn());
    plain.ScheduleKey(window.taken[1].before, kSpaceWord);
    const std::uint8_t plainCode = platform::sim_target::RunOnMachine(plain, intro::BuiltInIntro());

    EXPECT_EQ(pausedCode, 0);
    EXPECT_EQ(plainCode, 0);
    EXPECT_EQ(paused.Now(), plain.Now()) << "the keys of the pause did not reach the PC";
    EXPECT_EQ(std::vector(paused.TextMemory().begin(), paused.TextMemory().end()),
              std::vector(plain.TextMemory().begin(), plain.TextMemory().end()));

    // The screenshot is the frame the machine stood at.
    ASSERT_EQ(window.saved.size(), 1u);
    EXPECT_EQ(window.saved[0], scratch.Path() / "intro_0001.png");
    const auto pixels = app_test::ReadFramePixels(window.saved[0]);
    ASSERT_TRUE(pixels.has_value());
    EXPECT_TRUE(*pixels == window.savedFrames[0]);
}

TEST(WindowInput, ScreenshotsAreNumberedOnFromTheFilesAlreadyThereAndTheFolderIsMade) {
    test_support::ScratchDir scratch("window_screenshots");
    const std::filesystem::path folder = scratch.Path() / "shots";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "intro_0001.png") << "someone else's";

    sim::Machine machine(Drawn());
    ScriptedWindow window(machine, {{100, {kCtrlF5}}, {200, {kCtrlF5, kSpace}}}, folder);
    EXPECT_EQ(platform::sim_target::RunOnMachine(machine, intro::BuiltInIntro()), 0);

    ASSERT_EQ(window.saved.size(), 2u);
    EXPECT_EQ(window.saved[0], folder / "intro_0002.png");
    EXPECT_EQ(window.saved[1], folder / "intro_0003.png");
    EXPECT_EQ(test_support::ReadFile(folder / "intro_0001.png"), "someone else's");
    for (std::size_t i = 0; i < window.saved.size(); ++i) {
        const auto pixels = app_test::ReadFramePixels(window.saved[i]);
        ASSERT_TRUE(pixels.has_value()) << window.saved[i];
        EXPECT_TRUE(*pixels == window.savedFrames[i]) << window.saved[i];
    }
    EXPECT_FALSE(window.savedFrames[0] == window.savedFrames[1]) << "the bars moved between the two";
}

TEST(WindowInput, ClosingThePausedWindowEndsTheIntroAsCtrlBreakDoes) {
    test_support::ScratchDir scratch("window_close");
    sim::Machine machine(Drawn());
    ScriptedWindow window(machine, {{kPauseFrame, {kAltPause, Quit()}}}, scratch.Path());
    EXPECT_EQ(platform::sim_target::RunOnMachine(machine, intro::BuiltInIntro()), 255);
    ASSERT_EQ(window.taken.size(), 1u);
    EXPECT_TRUE(window.taken[0].actions.back().close);
    // Ended within a frame or two of the close, the bars' frame being the longest wait.
    EXPECT_LT(machine.Now() - window.taken[0].after, 200 * sim::kMillisecond);
}

}  // namespace
