// The floors the game's drawing is measured against in a real window (run under a
// virtual X server): the renderer the windowed game makes (the benchmark names the
// game's choice through SDL's own hint) on a window of the same size, in one of two ways:
//   idle    draws one frame, then waits on events, as a program that draws only on
//           change does while nothing happens
//   redraw  redraws the whole window 60 times a second: a clear and a full-window
//           picture, every frame
// It runs for the given seconds; the benchmark reads its CPU time from outside.
//   floor_sdl_event_loop idle|redraw WIDTH HEIGHT SECONDS
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 5 || (std::strcmp(argv[1], "idle") != 0 && std::strcmp(argv[1], "redraw") != 0)) {
        std::fprintf(stderr, "usage: floor_sdl_event_loop idle|redraw WIDTH HEIGHT SECONDS\n");
        return 2;
    }
    const bool redraw = std::strcmp(argv[1], "redraw") == 0;
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(std::atof(argv[4]) * 1000.0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor_sdl_event_loop: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "floor_sdl_event_loop: %s\n", SDL_GetError());
        return 1;
    }
    // A picture the size of the window, blended over the clear as the game's
    // background is.
    std::vector<Uint32> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[static_cast<std::size_t>(y) * width + x] = 0xE0000000u |
                                                              static_cast<Uint32>((x * 255 / width) << 16) |
                                                              static_cast<Uint32>((y * 255 / height) << 8);
        }
    }
    SDL_Texture* picture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    SDL_UpdateTexture(picture, nullptr, pixels.data(), width * 4);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    auto draw = [&] {
        SDL_SetRenderDrawColor(renderer, 43, 23, 64, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    };
    draw();
    Uint64 next = SDL_GetTicks64();
    for (;;) {
        const Uint64 now = SDL_GetTicks64();
        if (now >= until) break;
        SDL_Event event;
        if (!redraw) {
            if (SDL_WaitEventTimeout(&event, static_cast<int>(until - now)) && event.type == SDL_QUIT) break;
            while (SDL_PollEvent(&event)) {
            }
            continue;
        }
        while (SDL_PollEvent(&event)) {
        }
        draw();
        next += 1000 / 60;
        const Uint64 after = SDL_GetTicks64();
        if (next > after)
            SDL_Delay(static_cast<Uint32>(next - after));
        else
            next = after;
    }
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
