#include "app/intro/window_input.h"

#include "app/intro/host_keys.h"

namespace app {

WindowActions WindowInput::Handle(const SDL_Event& event, sim::Machine& machine) {
    WindowActions actions;
    if (closed_) return actions;
    switch (event.type) {
    case SDL_QUIT:
        closed_ = true;
        paused_ = false;
        machine.ScheduleCtrlBreak(machine.Now());
        actions.close = true;
        break;
    case SDL_KEYDOWN: {
        const SDL_Keysym& key = event.key.keysym;
        if (const auto command = WindowCommandFor(key)) {
            if (event.key.repeat != 0) break;
            switch (*command) {
            case WindowCommand::FullScreen: actions.toggleFullScreen = true; break;
            case WindowCommand::Screenshot: actions.screenshot = true; break;
            case WindowCommand::Pause:
                paused_ = !paused_;
                actions.pauseChanged = true;
                actions.resetPacing = !paused_;
                break;
            }
        } else if (paused_) {
            // The PC's keyboard waits for the pause to end, with nothing typed ahead.
        } else if (IsCtrlBreak(key)) {
            machine.ScheduleCtrlBreak(machine.Now());
        } else if (const auto word = KeyWordForHost(key)) {
            machine.ScheduleKey(machine.Now(), *word);
        }
        break;
    }
    case SDL_WINDOWEVENT:
        // Moving or hiding the window may have stalled the host: start pacing afresh.
        if (event.window.event == SDL_WINDOWEVENT_MOVED || event.window.event == SDL_WINDOWEVENT_RESTORED) {
            actions.resetPacing = true;
        }
        // The window's contents were lost: the next frame is drawn whole.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            actions.redraw = true;
        }
        // Resized, maximised, full screen: the picture's place anew.
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) actions.relayout = true;
        break;
    default: break;
    }
    return actions;
}

void WindowInput::TakeEvents(sim::Machine& machine, const EventSource& next, const Act& act) {
    while (!closed_) {
        SDL_Event event{};
        if (!next(event, paused_)) {
            if (!paused_) return;
            continue;
        }
        const WindowActions actions = Handle(event, machine);
        act(actions);
    }
}

}  // namespace app
