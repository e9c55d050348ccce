#include "app/intro/window.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>

#include "app/common/output_file.h"
#include "app/intro/host_keys.h"
#include "app/lazy/sdl_library.h"
#include "sim/vga/vga.h"

namespace app {
namespace {

constexpr sim::Nanoseconds kFrameTime = sim::vga::TimeOfDot(sim::vga::kDotsPerFrame);
// The smallest window: a quarter of the picture.
constexpr int kMinimumWidth = sim::Frame::kWidth / 2, kMinimumHeight = sim::Frame::kHeight / 2;
constexpr const char* kTitle = QVN_RELEASE_NAME " intro";
constexpr const char* kPausedTitle = QVN_RELEASE_NAME " intro (paused: Alt+Pause resumes)";

// The display's area that windows may take (without panels), if SDL knows it.
std::optional<Size> UsableArea() {
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return std::nullopt;
    return Size{bounds.w, bounds.h};
}

// "DISPLAY=:1", the display the environment names.
std::string NamedDisplay() {
    std::string named;
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        if (!named.empty()) named += ", ";
        named += std::string(variable) + "=" + value;
    }
    return named;
}

// SDL falls back to video drivers that show nothing (offscreen, dummy) when
// the display the environment names cannot be reached: such a driver is
// taken only when SDL_VIDEODRIVER asks for it. Why there is no window, if so.
std::optional<std::string> WhyNothingWouldShow() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return "SDL has no video driver";
    const std::string_view name(driver);
    if (name != "offscreen" && name != "dummy") return std::nullopt;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked != nullptr && std::string_view(asked).find(name) != std::string_view::npos) return std::nullopt;
    return NamedDisplay() + " cannot be reached: SDL found only its " + std::string(name) +
           " video driver, which shows nothing";
}

// The refresh period of the display the window is on, or zero when it is not known.
VsyncSchedule::Duration RefreshPeriod(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
        return VsyncSchedule::Duration::zero();
    }
    return std::chrono::duration_cast<VsyncSchedule::Duration>(std::chrono::duration<double>(1.0 / mode.refresh_rate));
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

// OpenGL drawn by a software rasteriser (a host without a GPU, a virtual
// display): SDL's software renderer shows the same frames at a fraction of
// the cost.
bool IsSoftwareOpenGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = getString != nullptr ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (name == nullptr) return false;
    const std::string_view rendererName(name);
    for (const std::string_view word : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"}) {
        if (rendererName.find(word) != std::string_view::npos) return true;
    }
    return false;
}

// The default renderer, or the software one in place of software OpenGL;
// SDL_RENDER_DRIVER, when set, decides.
SDL_Renderer* CreateRenderer(SDL_Window* window) {
    // The software renderer draws into the window's own framebuffer, not
    // through a texture of an OpenGL context.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Presenting waits for the display's vertical blank where the driver can.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer != nullptr && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr && IsSoftwareOpenGl(renderer)) {
        SDL_DestroyRenderer(renderer);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
    }
    return renderer;
}

bool IsRgb32(Uint32 format) {
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888 ||
           format == SDL_PIXELFORMAT_BGR888 || format == SDL_PIXELFORMAT_ABGR8888;
}

// The window's own 32-bit format when the renderer takes it, so that
// drawing the texture is a plain copy; else the renderer's first 32-bit one.
Uint32 TextureFormat(SDL_Window* window, SDL_Renderer* renderer) {
    const Uint32 native = SDL_GetWindowPixelFormat(window);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return Uint32{SDL_PIXELFORMAT_RGB888};
    const auto formats = std::span(info.texture_formats).first(info.num_texture_formats);
    if (IsRgb32(native) && std::find(formats.begin(), formats.end(), native) != formats.end()) return native;
    const auto first = std::find_if(formats.begin(), formats.end(), IsRgb32);
    return first != formats.end() ? *first : Uint32{SDL_PIXELFORMAT_RGB888};
}

// Rows [first, end) of the frame into 32-bit pixels at `pixels` (the first
// row's), in the layout the shifts give; the two common layouts take each
// pixel's three bytes in one load.
void Convert(const sim::Frame& frame, int first, int end, std::uint8_t* pixels, int pitch, std::uint32_t opaque,
             int red, int green, int blue) {
    constexpr int kLast = sim::Frame::kWidth - 1;
    const auto pack = [&](sim::Rgb p) {
        return opaque | std::uint32_t{p.r} << red | std::uint32_t{p.g} << green | std::uint32_t{p.b} << blue;
    };
    for (int y = first; y < end; ++y, pixels += pitch) {
        const sim::Rgb* from = frame.pixels.data() + static_cast<std::size_t>(y) * sim::Frame::kWidth;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(from);
        auto* to = reinterpret_cast<std::uint32_t*>(pixels);
        // Each load takes a pixel and the next one's first byte; the last
        // pixel of a row is packed alone, as its load would pass the frame's end.
        if (red == 16 && green == 8 && blue == 0) {
            for (int x = 0; x < kLast; ++x) {
                std::uint32_t word;
                std::memcpy(&word, bytes + 3 * x, sizeof word);
                to[x] = opaque | __builtin_bswap32(word) >> 8;
            }
        } else if (red == 0 && green == 8 && blue == 16) {
            for (int x = 0; x < kLast; ++x) {
                std::uint32_t word;
                std::memcpy(&word, bytes + 3 * x, sizeof word);
                to[x] = opaque | (word & 0xFFFFFF);
            }
        } else {
            for (int x = 0; x < kLast; ++x) to[x] = pack(from[x]);
        }
        to[kLast] = pack(from[kLast]);
    }
}

}  // namespace

Window::Window(Settings settings) {
    if (!HostHasDisplay()) throw NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
    if (const auto why = app_lazy::LoadSdl()) throw NoDisplay("cannot load SDL: " + *why);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw NoDisplay(SDL_GetError());
    if (const auto why = WhyNothingWouldShow()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw NoDisplay(*why);
    }

    aspect_ = settings.aspect;
    fullscreen_ = settings.fullscreen;
    presentLog_ = settings.presentLog;
    const StartSize start = ChooseStartSize(settings.scale, settings.aspect, UsableArea(), kWindowFrame);
    scaleNote_ = start.note;
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, start.window.width,
                               start.window.height, flags);
    if (window_ != nullptr) {
        SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
        renderer_ = CreateRenderer(window_);
    }
    if (renderer_ != nullptr) {
        // The frame's texture is enlarged by whole numbers with sharp pixels;
        // the smooth step after it has a texture of its own (Lay).
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        const Uint32 format = TextureFormat(window_, renderer_);
        texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, sim::Frame::kWidth,
                                     sim::Frame::kHeight);
        int bits = 0;
        Uint32 red = 0, green = 0, blue = 0, alpha = 0;
        SDL_PixelFormatEnumToMasks(format, &bits, &red, &green, &blue, &alpha);
        redShift_ = std::countr_zero(red);
        greenShift_ = std::countr_zero(green);
        blueShift_ = std::countr_zero(blue);
        opaque_ = alpha;
    }
    if (texture_ != nullptr) {
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        SDL_RendererInfo info{};
        keepsTarget_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        schedule_ = VsyncSchedule(RefreshPeriod(window_), (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0);
    }
    if (texture_ == nullptr) {
        const std::string why = SDL_GetError();
        Release();
        throw NoDisplay("cannot open a window: " + why);
    }
    SDL_ShowCursor(SDL_DISABLE);  // over the window
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    Lay();
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    if (!settings.mute) audio_ = std::make_unique<AudioOut>();
}

Window::~Window() { Release(); }

void Window::Release() {
    audio_.reset();
    if (blocks_ != nullptr) SDL_DestroyTexture(blocks_);
    blocks_ = nullptr;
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

std::vector<std::string> Window::Notes() const {
    std::vector<std::string> notes;
    if (scaleNote_) notes.push_back(*scaleNote_);
    if (audio_ && !audio_->Ok()) notes.push_back("no sound device (" + audio_->Error() + "); running without sound");
    return notes;
}

void Window::WritePresentLog() const {
    if (presentLog_.empty()) return;
    std::string text;
    for (const PresentRecord& p : presents_) {
        char line[96];
        std::snprintf(line, sizeof line, "%" PRIu64 " %.6f %" PRId64 "\n", p.frame,
                      static_cast<double>(p.at) / sim::kSecond, p.wall);
        text += line;
    }
    app_common::WriteWholeFile(presentLog_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void Window::Frame(sim::Machine& machine, const sim::Frame& frame, std::span<const std::int16_t> samples) {
    if (closed_) return;  // the run ends as fast as it can
    if (audio_) audio_->Play(samples);
    PollEvents(machine, frame);
    if (closed_) return;
    // Virtual time follows the sound device's clock where there is one.
    const double speed = PlaysSound() ? audio_->Speed() : 1.0;
    pacer_.Wait(machine.Now(), speed);
    // The frame is due: presented unless the next one is due before the
    // display's next vertical blank.
    using Clock = VsyncSchedule::Clock;
    const Clock::time_point now = Clock::now();
    const auto next = now + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double, std::nano>(static_cast<double>(kFrameTime) / speed));
    if (!schedule_.ShouldPresent(now, now, next)) return;
    if (!Present(frame)) return;
    const Clock::time_point presented = Clock::now();
    schedule_.Presented(presentStart_, presented);
    if (!presentLog_.empty()) {
        presents_.push_back({frame.number, machine.Now(),
                             std::chrono::duration_cast<std::chrono::nanoseconds>(presented.time_since_epoch()).count()});
    }
}

bool Window::Present(const sim::Frame& frame) {
    // Only the lines drawn since the frame last shown are drawn again; a
    // still screen costs nothing.
    int first = sim::Frame::kHeight, end = 0;
    for (int y = 0; y < sim::Frame::kHeight; ++y) {
        const auto line = static_cast<std::size_t>(y);
        if (!redraw_ && frame.lineDraws[line] == shownDraws_[line]) continue;
        shownDraws_[line] = frame.lineDraws[line];
        first = std::min(first, y);
        end = y + 1;
    }
    if (end == 0) return false;
    if (!DrawTexture(frame, first, end)) return false;
    Draw(first, end);
    presentStart_ = VsyncSchedule::Clock::now();
    SDL_RenderPresent(renderer_);
    redraw_ = false;
    return true;
}

void Window::Lay() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    output_ = {width, height};
    layout_ = FitPicture(output_, aspect_);
    const Size blocks{sim::Frame::kWidth * layout_.blockWidth, sim::Frame::kHeight * layout_.blockHeight};
    if (!layout_.exact && blocks_ != nullptr && blocksSize_ == blocks) return;
    if (blocks_ != nullptr) SDL_DestroyTexture(blocks_);
    blocks_ = nullptr;
    if (layout_.exact) return;
    Uint32 format = SDL_PIXELFORMAT_RGB888;
    SDL_QueryTexture(texture_, &format, nullptr, nullptr, nullptr);
    blocks_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, blocks.width, blocks.height);
    // Without it (no render targets), the picture is enlarged by nearest neighbour alone.
    if (blocks_ != nullptr) {
        SDL_SetTextureScaleMode(blocks_, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(blocks_, SDL_BLENDMODE_NONE);
    }
    blocksSize_ = blocks;
}

void Window::Draw(int first, int end) {
    const SDL_Rect shown{layout_.x, layout_.y, layout_.shown.width, layout_.shown.height};
    const SDL_Rect band{0, first, sim::Frame::kWidth, end - first};
    // The software renderer draws into the window's own surface, which
    // keeps what is not drawn again: the rest of the picture, the borders.
    const bool whole = redraw_ || !keepsTarget_;
    if (layout_.borders && whole) SDL_RenderClear(renderer_);
    if (blocks_ == nullptr) {
        if (whole || !layout_.exact) {
            SDL_RenderCopy(renderer_, texture_, nullptr, &shown);
        } else {
            const SDL_Rect to{layout_.x, layout_.y + first * layout_.blockHeight, layout_.shown.width,
                              (end - first) * layout_.blockHeight};
            SDL_RenderCopy(renderer_, texture_, &band, &to);
        }
        return;
    }
    // Whole-number blocks first, sharp; the block texture keeps the lines
    // not drawn again. Then smoothly to the size shown.
    SDL_SetRenderTarget(renderer_, blocks_);
    const SDL_Rect blockRows{0, first * layout_.blockHeight, blocksSize_.width, (end - first) * layout_.blockHeight};
    SDL_RenderCopy(renderer_, texture_, &band, &blockRows);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, blocks_, nullptr, &shown);
}

void Window::ToggleFullScreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    Lay();
    redraw_ = true;
    pacer_.Reset();
}

bool Window::DrawTexture(const sim::Frame& frame, int first, int end) {
    void* pixels = nullptr;
    int pitch = 0;
    const SDL_Rect rows{0, first, sim::Frame::kWidth, end - first};
    if (SDL_LockTexture(texture_, &rows, &pixels, &pitch) != 0) return false;
    Convert(frame, first, end, static_cast<std::uint8_t*>(pixels), pitch, opaque_, redShift_, greenShift_, blueShift_);
    SDL_UnlockTexture(texture_);
    return true;
}

void Window::PollEvents(sim::Machine& machine, const sim::Frame& frame) {
    // While paused the events are waited for, a while at a time.
    constexpr int kWaitMilliseconds = 100;
    input_.TakeEvents(
        machine,
        [](SDL_Event& event, bool wait) {
            return (wait ? SDL_WaitEventTimeout(&event, kWaitMilliseconds) : SDL_PollEvent(&event)) != 0;
        },
        [&](const WindowActions& actions) { Act(actions, frame); });
}

void Window::Act(const WindowActions& actions, const sim::Frame& frame) {
    if (actions.close) {
        Close();
        return;
    }
    if (actions.toggleFullScreen) ToggleFullScreen();
    if (actions.relayout) Lay();
    if (actions.redraw) redraw_ = true;
    if (actions.resetPacing) pacer_.Reset();
    if (actions.screenshot) SaveScreenshot(frame);
    if (actions.pauseChanged) {
        const bool paused = input_.Paused();
        if (audio_) audio_->Hold(paused);
        SDL_SetWindowTitle(window_, paused ? kPausedTitle : kTitle);
        // What the screen shows while paused, and what a screenshot then saves.
        redraw_ = redraw_ || paused;
    }
    // Nothing else draws while the machine stands still.
    if (input_.Paused() && redraw_) Present(frame);
}

void Window::SaveScreenshot(const sim::Frame& frame) {
    try {
        std::cerr << "intro: screenshot " << screenshots_.Save(frame).string() << '\n';
    } catch (const std::exception& e) {
        std::cerr << "intro: no screenshot: " << e.what() << '\n';
    }
}

void Window::Close() {
    closed_ = true;
    if (audio_) audio_->Stop();
    SDL_HideWindow(window_);
}

}  // namespace app
