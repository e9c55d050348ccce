// The window front end: shows each frame scaled by a whole number, plays the
// sound, turns host key presses into PC key events and paces virtual time to
// the wall clock. Closing the window acts as Ctrl-Break.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/intro/audio_out.h"
#include "app/intro/pacer.h"
#include "sim/frame.h"
#include "sim/machine.h"

namespace app {

// There is no display to open a window on.
struct NoDisplay : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Window {
public:
    struct Settings {
        int scale = 0;  // 0: the largest that fits the display
        bool fullscreen = false;
        bool mute = false;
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
    // Why there is no sound although it was not muted, if so.
    std::optional<std::string> SoundNote() const;

    // At each completed frame, inside the machine's run.
    void Frame(sim::Machine& machine, const sim::Frame& frame, std::span<const std::int16_t> samples);

private:
    void Present(const sim::Frame& frame);
    // Copies rows [first, end) of the frame into the texture, in its own
    // 32-bit format.
    bool DrawTexture(const sim::Frame& frame, int first, int end);
    void PollEvents(sim::Machine& machine);
    void Close(sim::Machine& machine);
    void Release();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // Where the texture's 32-bit pixels keep red, green and blue.
    int redShift_ = 16, greenShift_ = 8, blueShift_ = 0;
    std::uint32_t opaque_ = 0;  // the alpha bits, all set
    bool keepsTarget_ = false;  // the renderer draws into a surface that keeps what is not drawn again
    std::vector<sim::Rgb> shown_ = std::vector<sim::Rgb>(sim::Frame::kWidth * sim::Frame::kHeight);
    bool redraw_ = true;        // all of the next frame is drawn
    std::unique_ptr<AudioOut> audio_;
    Pacer pacer_;
    bool closed_ = false;
    bool released_ = false;
};

}  // namespace app
