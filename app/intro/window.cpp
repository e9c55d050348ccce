#include "app/intro/window.h"

#include <algorithm>
#include <cstdlib>

#include "app/intro/host_keys.h"

namespace app {
namespace {

// The largest whole-number scale at which the frame fits the display's usable area.
int FittingScale() {
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return 1;
    return std::max(1, std::min(bounds.w / sim::Frame::kWidth, bounds.h / sim::Frame::kHeight));
}

bool HostHasDisplay() {
#if defined(__linux__)
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
#else
    return true;
#endif
}

}  // namespace

Window::Window(Settings settings) {
    if (!HostHasDisplay()) throw NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw NoDisplay(SDL_GetError());

    const int scale = settings.scale > 0 ? settings.scale : FittingScale();
    const Uint32 flags = settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    window_ = SDL_CreateWindow("QVN96 intro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, sim::Frame::kWidth * scale,
                               sim::Frame::kHeight * scale, flags);
    if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ != nullptr) {
        // Sharp pixels, whole-number scaling, black borders in full screen.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        SDL_RenderSetLogicalSize(renderer_, sim::Frame::kWidth, sim::Frame::kHeight);
        SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                     sim::Frame::kWidth, sim::Frame::kHeight);
    }
    if (texture_ == nullptr) {
        const std::string why = SDL_GetError();
        Release();
        throw NoDisplay("cannot open a window: " + why);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    if (!settings.mute) audio_ = std::make_unique<AudioOut>();
}

Window::~Window() { Release(); }

void Window::Release() {
    audio_.reset();
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (released_) return;
    released_ = true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::optional<std::string> Window::SoundNote() const {
    if (!audio_ || audio_->Ok()) return std::nullopt;
    return "no sound device (" + audio_->Error() + "); running without sound";
}

void Window::Frame(sim::Machine& machine, const sim::Frame& frame, std::span<const std::int16_t> samples) {
    if (closed_) return;  // the run ends as fast as it can
    Present(frame);
    if (audio_) audio_->Play(samples);
    PollEvents(machine);
    if (!closed_) pacer_.Wait(machine.Now());
}

void Window::Present(const sim::Frame& frame) {
    SDL_UpdateTexture(texture_, nullptr, frame.pixels.data(), sim::Frame::kWidth * 3);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void Window::PollEvents(sim::Machine& machine) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_QUIT:
            Close(machine);
            return;
        case SDL_KEYDOWN:
            if (IsCtrlBreak(event.key.keysym)) {
                machine.ScheduleCtrlBreak(machine.Now());
            } else if (const auto word = KeyWordForHost(event.key.keysym)) {
                machine.ScheduleKey(machine.Now(), *word);
            }
            break;
        case SDL_WINDOWEVENT:
            // Moving or hiding the window may have stalled the host: start pacing afresh.
            if (event.window.event == SDL_WINDOWEVENT_MOVED || event.window.event == SDL_WINDOWEVENT_RESTORED) {
                pacer_.Reset();
            }
            break;
        default: break;
        }
    }
}

void Window::Close(sim::Machine& machine) {
    closed_ = true;
    machine.ScheduleCtrlBreak(machine.Now());
    if (audio_) audio_->Stop();
    SDL_HideWindow(window_);
}

}  // namespace app
