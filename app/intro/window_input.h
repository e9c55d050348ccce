// The window's input path: host events in, PC input scheduled on the
// machine's clock and the window's own actions out. PC keys, Ctrl-Break and
// Ctrl-C go to the machine at its current virtual time; Alt+Enter, Ctrl+F5
// and Alt+Pause are the window's (full screen, screenshot, pause). While
// paused, the machine, whose frame the window is in, stands still: the
// events are waited for rather than polled, and PC keys are passed over, so
// that virtual time, the picture and the sound all go on from where they
// stopped.
#pragma once

#include <SDL.h>

#include <functional>

#include "sim/machine.h"

namespace app {

// What the window is to do after events.
struct WindowActions {
    bool toggleFullScreen = false;
    bool screenshot = false;
    bool pauseChanged = false;  // Paused() says which way
    bool close = false;         // the window was closed: Ctrl-Break is scheduled
    bool relayout = false;      // its size changed
    bool redraw = false;        // its contents were lost
    bool resetPacing = false;   // the host may have stalled (a move, a restore, the end of a pause)
};

class WindowInput {
public:
    // The next host event: polled, or (`wait`) waited for a while; false
    // when there was none.
    using EventSource = std::function<bool(SDL_Event& event, bool wait)>;
    // Does what an event asks of the window, as it comes.
    using Act = std::function<void(const WindowActions& actions)>;

    // One event.
    WindowActions Handle(const SDL_Event& event, sim::Machine& machine);

    // Every event waiting, each acted on as it comes; while paused, then
    // waits for more until the pause ends or the window is closed.
    void TakeEvents(sim::Machine& machine, const EventSource& next, const Act& act);

    bool Paused() const { return paused_; }
    bool Closed() const { return closed_; }

private:
    bool paused_ = false;
    bool closed_ = false;
};

}  // namespace app
