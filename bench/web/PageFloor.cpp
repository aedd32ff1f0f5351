// The browser build's floor: a bare SDL2 program, built by the same toolchain from the
// same libraries, that opens the game's canvas the way the game does (its window size,
// the device's pixels) and draws one frame of the splash's colour. ?mode=redraw draws
// that frame on every frame callback, as a game that never rests would; otherwise it
// draws once and then waits, as an idle page does. ?renderer=software takes SDL's own
// software renderer, as the game does where the page's GL is drawn by the CPU.
#include <SDL.h>
#include <emscripten.h>

#include <cstring>

namespace {
SDL_Renderer* gRenderer = nullptr;

void drawFrame() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    SDL_SetRenderDrawColor(gRenderer, 0xf6, 0xec, 0xd8, 0xff);
    SDL_RenderClear(gRenderer);
    SDL_RenderPresent(gRenderer);
}

// clang-format off
bool redrawAsked() {
    return EM_ASM_INT({ return new URLSearchParams(location.search).get("mode") === "redraw" ? 1 : 0; }) != 0;
}
bool softwareAsked() {
    return EM_ASM_INT({ return new URLSearchParams(location.search).get("renderer") === "software" ? 1 : 0; }) != 0;
}
// clang-format on
}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return 1;
    if (softwareAsked()) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        gRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    } else {
        gRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    }
    if (!gRenderer) return 1;
    if (redrawAsked()) {
        emscripten_set_main_loop(drawFrame, 0, 0);
    } else {
        drawFrame();
    }
    return 0;
}
