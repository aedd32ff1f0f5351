#include "platform/render/Display.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#include <dirent.h>
#include <unistd.h>
#endif

#include "platform/base/Ascii.h"
#include "platform/base/Error.h"
#include "platform/render/DrawList.h"
#include "platform/render/Texture.h"

namespace engine {

namespace {
Display* gCurrent = nullptr;
std::map<SDL_Renderer*, std::uint64_t>& live() {
    static std::map<SDL_Renderer*, std::uint64_t> m;
    return m;
}
std::uint64_t gNextSerial = 1;

// Whether a GL renderer is drawn by the CPU (a machine without a graphics driver, a
// virtual X server). Such a rasteriser runs every frame through its shader pipeline
// on as many threads as there are cores; SDL's own software renderer draws the same
// pictures into the window's memory and redraws only what changed, at a small part
// of the cost (a still title, the board in play), so it is the better choice there.
bool glDrawnByCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    const std::string lower = asciiLower(reinterpret_cast<const char*>(name));
    for (std::string_view cpu : {"llvmpipe", "softpipe", "software rasterizer", "swrast"}) {
        if (lower.find(cpu) != std::string::npos) return true;
    }
    return false;
}

// Whether GL could be drawn by a graphics card here, told before any GL library is
// loaded: finding out from a GL context loads the CPU rasteriser (tens of megabytes of
// code that stay mapped for the rest of the run) only to set it aside. A desktop GL
// driver draws on a card only through a device node it may open, and under X only
// when the server lets clients render directly (a virtual X server does not); without
// either it falls back to the CPU. Where this cannot tell, GL is tried and the check
// after it decides.
bool glMayUseGpu(SDL_Window* window) {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (forced && *forced && std::strcmp(forced, "0") != 0 && std::strcmp(forced, "false") != 0) return false;
    bool device = access("/dev/nvidiactl", R_OK | W_OK) == 0;
    if (DIR* dri = device ? nullptr : opendir("/dev/dri")) {
        while (dirent* entry = readdir(dri)) {
            const std::string_view name = entry->d_name;
            if ((name.starts_with("renderD") || name.starts_with("card")) &&
                access(("/dev/dri/" + std::string(name)).c_str(), R_OK | W_OK) == 0) {
                device = true;
                break;
            }
        }
        closedir(dri);
    }
    if (!device) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    // SDL has the X library loaded already; this only finds it again.
    void* x11 = SDL_LoadObject("libX11.so.6");
    using QueryExtension = int (*)(::Display*, const char*, int*, int*, int*);
    auto query = x11 ? reinterpret_cast<QueryExtension>(SDL_LoadFunction(x11, "XQueryExtension")) : nullptr;
    bool direct = query == nullptr;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        if (query && query(info.info.x11.display, extension, &opcode, &event, &error)) direct = true;
    }
    if (x11) SDL_UnloadObject(x11);
    return direct;
#else
    (void)window;
    return true;
#endif
}

Uint8 channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

Display::Display(const DisplayOptions& options) : headless_(options.headless) {
    if (headless_) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // A sound driver the caller chose stays (a run without any sound device).
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw Error(std::string("no display: ") + SDL_GetError());
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | (headless_ ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
#ifdef __EMSCRIPTEN__
    // A page's canvas is sized by the page in CSS pixels; its drawing buffer takes the
    // device's pixels, so a phone's screen is drawn sharp.
    flags |= SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (!window_) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw Error("no window: " + why);
    }
    // A renderer asked for by name (SDL's own hint) is kept whatever draws it.
    const bool named = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    if (!headless_ && (named || glMayUseGpu(window_))) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    }
    if (renderer_ && !named && glDrawnByCpu(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (!renderer_) {
        // The window's own pixels in plain memory are enough for the software renderer;
        // without this SDL puts them in a GL texture first, loading GL drivers for it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw Error("no renderer: " + why);
    }
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    live()[renderer_] = gNextSerial++;
    gCurrent = this;
    // A window someone looks at draws again only what changed; headless runs (tests,
    // screenshots) draw every frame whole.
    if (!headless_) setRetained(true);
}

std::string Display::rendererName() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer_, &info) == 0 && info.name ? info.name : "unknown";
}

Display::~Display() {
    if (gCurrent == this) gCurrent = nullptr;
    list_.reset();
    live().erase(renderer_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The last part of SDL to close frees SDL's own bookkeeping too.
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

Display* Display::current() { return gCurrent; }

std::uint64_t Display::serialOf(SDL_Renderer* renderer) {
    auto it = live().find(renderer);
    return it == live().end() ? 0 : it->second;
}

int Display::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int Display::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void Display::resize(int width, int height) { SDL_SetWindowSize(window_, width, height); }

float Display::scale() const {
    return std::min(static_cast<float>(width()) / kReferenceWidth, static_cast<float>(height()) / kReferenceHeight);
}

RectF Display::viewport() const {
    const float s = scale();
    const float w = kReferenceWidth * s, h = kReferenceHeight * s;
    return {(static_cast<float>(width()) - w) * 0.5f, (static_cast<float>(height()) - h) * 0.5f, w, h};
}

Vec2 Display::referenceToScreen(Vec2 reference) const {
    const RectF v = viewport();
    const float s = scale();
    return {v.x + reference.x * s, v.y + reference.y * s};
}

Vec2 Display::screenToReference(Vec2 screen) const {
    const RectF v = viewport();
    const float s = scale();
    return {(screen.x - v.x) / s, (screen.y - v.y) / s};
}

void Display::beginFrame(Color background) {
    Texture::frameBegins();
    if (list_) list_->begin();
    Draw::setClip(renderer_, nullptr);
    const RectF v = viewport();
    const SDL_Color fill{channel(background.r), channel(background.g), channel(background.b), 255};
    if (v.x < 0.5f && v.y < 0.5f) {
        // No bars: one clear is the whole job (a software frame feels every extra fill).
        Draw::clear(renderer_, fill);
        return;
    }
    Draw::clear(renderer_, {0, 0, 0, 255});
    const SDL_FRect rect{v.x, v.y, v.w, v.h};
    Draw::fill(renderer_, &rect, 1, fill, SDL_BLENDMODE_NONE);
}

void Display::present() {
    if (list_) {
        // Nothing changed: the window still shows the last frame.
        list_->finish();
        if (!list_->takeUnshown()) return;
    }
    SDL_RenderPresent(renderer_);
}

void Display::setRetained(bool on) {
    if (!on) {
        list_.reset();
        return;
    }
    SDL_RendererInfo info{};
    if (list_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE)) return;
    list_ = std::make_unique<DrawList>(renderer_);
}

void Display::invalidate() {
    if (list_) list_->invalidate();
}

void Display::settle() {
    if (list_) list_->finish();
}

}  // namespace engine
