// The window and renderer a headless run of the game draws into (offscreen, hidden, the
// software renderer), opened the way the floors beside that run need it. Header only,
// on SDL alone and with nothing to unwind (no destructor), so the memory floor that
// includes it loads SDL and the C library and nothing more: not even the C++ runtime.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

struct HeadlessWindow {
    int width = 0, height = 0;
    long frames = 0;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    int exitCode = 0;  // what main returns when the renderer is null: 2 bad usage, 1 no window
};

// Reads the floors' command line (PROGRAM WIDTH HEIGHT FRAMES), starts SDL's video and
// opens both; on failure says why under the program's name and leaves the renderer null.
inline HeadlessWindow openHeadlessWindow(const char* program, int argc, char** argv) {
    HeadlessWindow w;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT FRAMES\n", program);
        w.exitCode = 2;
        return w;
    }
    w.width = std::atoi(argv[1]);
    w.height = std::atoi(argv[2]);
    w.frames = std::atol(argv[3]);
    w.exitCode = 1;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: %s\n", program, SDL_GetError());
        return w;
    }
    w.window = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w.width, w.height,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    w.renderer = w.window ? SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!w.renderer) std::fprintf(stderr, "%s: %s\n", program, SDL_GetError());
    return w;
}

inline void closeHeadlessWindow(const HeadlessWindow& w) {
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.window) SDL_DestroyWindow(w.window);
    SDL_Quit();
}
