// The floor the spread of the game's frame times is read against: a bare SDL program
// with the window and renderer of a headless run of the game, which draws the same
// frame every time (the clear, a blended picture the size of the board's backdrop and
// a 9 x 7 board of blended pieces) and times each frame as the game does, on the
// thread's CPU clock from after the event poll to after the present. Every frame is the
// same work, so its p99 / p50 is what the machine adds by itself. Prints
// "P50_MS P99_MS" after the given frames.
//   floor_sdl_frame_spread WIDTH HEIGHT FRAMES
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "HeadlessWindow.h"
#include "platform/core/FrameStats.h"

namespace {

// A picture with some of everything the game's art has: colour that changes along both
// axes, and an alpha that is not all opaque, so every copy blends.
SDL_Texture* picture(SDL_Renderer* renderer, int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto r = static_cast<std::uint32_t>(x * 255 / width);
            const auto g = static_cast<std::uint32_t>(y * 255 / height);
            const std::uint32_t a = ((x + y) % 7 == 0) ? 128 : 255;
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                (a << 24) | (r << 16) | (g << 8) | 0x60;
        }
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

}  // namespace

int main(int argc, char** argv) {
    const HeadlessWindow w = openHeadlessWindow("floor_sdl_frame_spread", argc, argv);
    const int width = w.width, height = w.height;
    const long frames = w.frames;
    SDL_Renderer* renderer = w.renderer;
    if (!renderer) return w.exitCode;
    // The board's backdrop and one piece, at the sizes a headless level shows them.
    constexpr int backdropWidth = 669, backdropHeight = 845, piece = 81, rows = 9, columns = 7;
    SDL_Texture* backdrop = picture(renderer, backdropWidth, backdropHeight);
    SDL_Texture* candy = picture(renderer, piece, piece);
    if (!backdrop || !candy) {
        std::fprintf(stderr, "floor_sdl_frame_spread: %s\n", SDL_GetError());
        return 1;
    }
    const SDL_Rect backdropAt{(width - backdropWidth) / 2, (height - backdropHeight) / 2, backdropWidth,
                              backdropHeight};
    const int boardLeft = (width - columns * piece) / 2, boardTop = (height - rows * piece) / 2;
    engine::FrameStats stats;
    for (long i = 0; i < frames; ++i) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        stats.beginFrame();
        SDL_SetRenderDrawColor(renderer, 43, 23, 64, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, backdrop, nullptr, &backdropAt);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const SDL_Rect at{boardLeft + column * piece, boardTop + row * piece, piece, piece};
                SDL_RenderCopy(renderer, candy, nullptr, &at);
            }
        }
        SDL_RenderPresent(renderer);
        stats.endFrame();
    }
    std::printf("%.3f %.3f\n", stats.percentileMs(50), stats.percentileMs(99));
    SDL_DestroyTexture(candy);
    SDL_DestroyTexture(backdrop);
    closeHeadlessWindow(w);
    return 0;
}
