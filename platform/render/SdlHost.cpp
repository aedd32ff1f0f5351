#include "platform/render/SdlHost.h"

#include <SDL.h>

namespace engine {

void SdlHost::pollEvents(Engine& engine) {
    SDL_Event e;
    Input& in = engine.input();
    // Window coordinates to drawable pixels, which differ on high-density screens.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(display_.window(), &ww, &wh);
    const float sx = static_cast<float>(display_.width()) / static_cast<float>(ww > 0 ? ww : 1);
    const float sy = static_cast<float>(display_.height()) / static_cast<float>(wh > 0 ? wh : 1);
    auto at = [&](int x, int y) { return Vec2{static_cast<float>(x) * sx, static_cast<float>(y) * sy}; };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                engine.quit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) in.queuePointerDown(at(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) in.queuePointerUp(at(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                in.queuePointerMove(at(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEWHEEL:
                in.queueWheel(static_cast<float>(e.wheel.y));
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

void SdlHost::present(Engine&) { display_.present(); }

}  // namespace engine
