// The floor the game's memory is measured against: a bare SDL program with the window
// and renderer a headless run of the game has (offscreen, hidden, the software
// renderer), which loads nothing of its own and only clears and presents. Prints "PEAK_RSS_KB CPU_SECONDS" after the
// given frames.
//   floor_sdl_window_loop WIDTH HEIGHT FRAMES
#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>

#include "HeadlessWindow.h"

int main(int argc, char** argv) {
    const HeadlessWindow w = openHeadlessWindow("floor_sdl_window_loop", argc, argv);
    const long frames = w.frames;
    SDL_Renderer* renderer = w.renderer;
    if (!renderer) return w.exitCode;
    for (long i = 0; i < frames; ++i) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        SDL_SetRenderDrawColor(renderer, 43, 23, 64, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("%ld %.3f\n", usage.ru_maxrss, cpu);
    closeHeadlessWindow(w);
    return 0;
}
