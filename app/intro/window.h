// The window front end: shows the frames in a window that can be resized,
// maximised and switched to full screen (Alt+Enter), the picture keeping its
// aspect between black borders, enlarged sharply (app/intro/window_layout.h);
// presents them in step with the display's vertical blank where presenting
// waits for it (app/intro/vsync_schedule.h); plays the sound, turns host key
// presses into PC key events (app/intro/window_input.h) and paces virtual
// time to the wall clock. Ctrl+F5 saves the frame in screenshots/ (printed
// on standard error), Alt+Pause pauses and resumes the machine. Closing the
// window acts as Ctrl-Break.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/intro/audio_out.h"
#include "app/intro/options.h"
#include "app/intro/pacer.h"
#include "app/intro/screenshots.h"
#include "app/intro/vsync_schedule.h"
#include "app/intro/window_input.h"
#include "app/intro/window_layout.h"
#include "sim/frame.h"
#include "sim/machine.h"

namespace app {

// There is no display to open a window on (none named, or none that SDL
// reaches with a video driver that shows something).
struct NoDisplay : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Window {
public:
    struct Settings {
        int scale = 0;  // 0: the largest that fits the display
        Aspect aspect = Aspect::Square;
        bool fullscreen = false;
        bool mute = false;
        std::string presentLog;  // empty: none
    };

    // Throws NoDisplay.
    explicit Window(Settings settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool PlaysSound() const { return audio_ && audio_->Ok(); }
    // The sound device is about to run out: the frame's samples are wanted
    // now rather than when the background rendering has them.
    bool NeedsSamples() const { return audio_ && audio_->Short(); }
    // What the user should know: no sound although not muted, a --scale
    // reduced to fit.
    std::vector<std::string> Notes() const;

    // The --present-log file, written after the run; throws std::runtime_error.
    void WritePresentLog() const;

    // At each completed frame, inside the machine's run.
    void Frame(sim::Machine& machine, const sim::Frame& frame, std::span<const std::int16_t> samples);

private:
    // Draws and presents the lines changed since the last present; false
    // when there were none (nothing presented).
    bool Present(const sim::Frame& frame);
    // Copies rows [first, end) of the frame into the texture, in its own
    // 32-bit format.
    bool DrawTexture(const sim::Frame& frame, int first, int end);
    // The picture's place for the window's size now, and the block
    // texture of the whole-number step when there is a smooth one.
    void Lay();
    void Draw(int first, int end);
    // The host's events, from the frame's callback: while paused, until the
    // pause ends.
    void PollEvents(sim::Machine& machine, const sim::Frame& frame);
    void Act(const WindowActions& actions, const sim::Frame& frame);
    void SaveScreenshot(const sim::Frame& frame);
    void ToggleFullScreen();
    void Close();
    void Release();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // Where the texture's 32-bit pixels keep red, green and blue.
    int redShift_ = 16, greenShift_ = 8, blueShift_ = 0;
    std::uint32_t opaque_ = 0;  // the alpha bits, all set
    bool keepsTarget_ = false;  // the renderer draws into a surface that keeps what is not drawn again
    std::array<std::uint32_t, sim::Frame::kHeight> shownDraws_{};  // the lineDraws of what is shown
    bool redraw_ = true;        // all of the next frame is drawn
    Aspect aspect_ = Aspect::Square;
    Layout layout_;
    Size output_;                    // the renderer's output size layout_ is for
    SDL_Texture* blocks_ = nullptr;  // the frame in whole-number blocks, for the smooth step
    Size blocksSize_;
    bool fullscreen_ = false;
    std::optional<std::string> scaleNote_;
    VsyncSchedule schedule_{VsyncSchedule::Duration::zero(), false};
    VsyncSchedule::Clock::time_point presentStart_{};  // of the last SDL_RenderPresent
    // --present-log: frame number, virtual time and wall time of each present.
    struct PresentRecord {
        std::uint64_t frame;
        sim::Nanoseconds at;
        std::int64_t wall;
    };
    std::string presentLog_;
    std::vector<PresentRecord> presents_;
    std::unique_ptr<AudioOut> audio_;
    Pacer pacer_;
    WindowInput input_;
    Screenshots screenshots_;
    bool closed_ = false;
    bool released_ = false;
};

}  // namespace app
