// Drawing a sprite, or a part of it, into a pixel rectangle: shared by the world
// and the UI so both rasterise vector art at the size it is shown.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Display.h"
#include "platform/render/Sprite.h"

struct SDL_Renderer;

namespace engine {

struct SpriteDraw {
    // The part u0..u1 (left to right), v0..v1 (top to bottom) of the sprite into dst.
    // angle in degrees clockwise on screen about the dst point pivot (pixels from dst's corner).
    // shownSize is the size of the whole sprite on screen, which decides the raster
    // of vector art (0: dst's size divided by the part's).
    static void draw(SDL_Renderer* renderer, const Sprite& sprite, RectF dst, Color color, float u0 = 0, float v0 = 0,
                     float u1 = 1, float v1 = 1, double angle = 0.0, Vec2 pivot = {}, bool flipX = false,
                     bool flipY = false, Vec2 shownSize = {});
    // Triangles in pixels with texture coordinates as fractions of the sprite region.
    struct Vertex {
        Vec2 position;
        Vec2 uv;
    };
    static void drawTriangles(SDL_Renderer* renderer, const Sprite& sprite, const Vertex* vertices, int count,
                              Color color, Vec2 shownSize);
};

}  // namespace engine
