#include "platform/render/SdlHost.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/core/Error.h"

namespace engine {

SdlHost::SdlHost(const std::string& title, int width, int height, bool headless) : headless_(headless) {
    if (headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw Error(std::string("no display: ") + SDL_GetError());
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
        std::string why = SDL_GetError();
        SDL_Quit();
        throw Error("no window: " + why);
    }
    renderer_ = SDL_CreateRenderer(window_, -1, headless ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_Quit();
        throw Error("no renderer: " + why);
    }
}

SdlHost::~SdlHost() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

void SdlHost::pollEvents(Engine& engine) {
    SDL_Event e;
    Input& in = engine.input();
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                engine.quit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) in.queuePointerDown({float(e.button.x), float(e.button.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) in.queuePointerUp({float(e.button.x), float(e.button.y)});
                break;
            case SDL_MOUSEMOTION:
                in.queuePointerMove({float(e.motion.x), float(e.motion.y)});
                break;
            case SDL_MOUSEWHEEL:
                in.queueWheel(float(e.wheel.y));
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) in.queueBack();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.queueFocus(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine.queueFocus(false);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                engine.queueFocus(false);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                engine.queueFocus(true);
                break;
            default:
                break;
        }
    }
}

void SdlHost::present(Engine&) { SDL_RenderPresent(renderer_); }

}  // namespace engine
