#include "app/intro/window.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/intro/host_keys.h"
#include "app/intro/sdl_library.h"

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
    const std::string_view renderer_name(name);
    for (const std::string_view word : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"}) {
        if (renderer_name.find(word) != std::string_view::npos) return true;
    }
    return false;
}

// The default renderer, or the software one in place of software OpenGL;
// SDL_RENDER_DRIVER, when set, decides.
SDL_Renderer* CreateRenderer(SDL_Window* window) {
    // The software renderer draws into the window's own framebuffer, not
    // through a texture of an OpenGL context.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer != nullptr && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr && IsSoftwareOpenGl(renderer)) {
        SDL_DestroyRenderer(renderer);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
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
    if (const auto why = LoadSdl()) throw NoDisplay("cannot load SDL: " + *why);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw NoDisplay(SDL_GetError());

    const int scale = settings.scale > 0 ? settings.scale : FittingScale();
    const Uint32 flags = settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    window_ = SDL_CreateWindow("QVN96 intro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, sim::Frame::kWidth * scale,
                               sim::Frame::kHeight * scale, flags);
    if (window_ != nullptr) renderer_ = CreateRenderer(window_);
    if (renderer_ != nullptr) {
        // Sharp pixels, whole-number scaling, black borders in full screen.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        SDL_RenderSetLogicalSize(renderer_, sim::Frame::kWidth, sim::Frame::kHeight);
        SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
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
    // Virtual time follows the sound device's clock where there is one.
    if (!closed_) pacer_.Wait(machine.Now(), PlaysSound() ? audio_->Speed() : 1.0);
}

void Window::Present(const sim::Frame& frame) {
    // Only the lines that differ from the frame last shown are drawn; a
    // frame like the last (a still screen) costs a comparison.
    constexpr std::size_t kRow = sim::Frame::kWidth;
    int first = sim::Frame::kHeight, end = 0;
    for (int y = 0; y < sim::Frame::kHeight; ++y) {
        const sim::Rgb* row = frame.pixels.data() + y * kRow;
        sim::Rgb* shown = shown_.data() + y * kRow;
        if (!redraw_ && std::memcmp(row, shown, kRow * sizeof(sim::Rgb)) == 0) continue;
        std::memcpy(shown, row, kRow * sizeof(sim::Rgb));
        first = std::min(first, y);
        end = y + 1;
    }
    if (end == 0) return;
    if (!DrawTexture(frame, first, end)) return;
    // The frame fills the output unless there are borders (full screen):
    // only then is there anything to clear.
    int width = 0, height = 0;
    float scaleX = 1, scaleY = 1;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    const bool borders = sim::Frame::kWidth * scaleX < static_cast<float>(width) ||
                         sim::Frame::kHeight * scaleY < static_cast<float>(height);
    if (borders) SDL_RenderClear(renderer_);
    if (keepsTarget_ && !borders && !redraw_) {
        // The software renderer draws into the window's own surface, which
        // keeps the rest of the picture.
        const SDL_Rect band{0, first, sim::Frame::kWidth, end - first};
        SDL_RenderCopy(renderer_, texture_, &band, &band);
    } else {
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer_);
    redraw_ = false;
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
            // The window's contents were lost: the next frame is drawn whole.
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                redraw_ = true;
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
