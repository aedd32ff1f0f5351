/*
 * Turns a sprite, or a part of it, into SDL copies or triangles. Both entry points first drop what
 * would not show, then get from rasterFor a raster suited to the sprite's size on screen, with the
 * region converted to that raster's pixels. Source rectangles and texture coordinates are worked
 * out from that region before Draw is called. Without a raster nothing is drawn.
 */
#include "platform/render/SpriteDraw.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/DrawList.h"

namespace engine {

SDL_Texture* textureOf(Texture& t, SDL_Renderer* renderer, float kx, float ky);

namespace {
Uint8 channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The raster for a sprite shown at w x h pixels, and the sprite's region in it.
SDL_Texture* rasterFor(SDL_Renderer* renderer, const Sprite& sprite, float w, float h, SDL_FRect& region) {
    Texture& t = *sprite.texture();
    const RectF r = sprite.region();
    // The scale is measured on the region but applied to the whole texture: a region 100 pixels
    // wide in a 400 pixel texture, shown 50 wide, gives 0.5 and asks for a raster 200 wide.
    const float kx = r.w > 0 ? std::fabs(w) / r.w : 1.0f, ky = r.h > 0 ? std::fabs(h) / r.h : 1.0f;
    SDL_Texture* tex = textureOf(t, renderer, kx, ky);
    // Must come after textureOf, which settles the raster's size. The raster handed out can differ
    // from the size asked for, so the region is scaled by its actual size.
    const float sx = static_cast<float>(t.rasterWidth()) / static_cast<float>(t.naturalWidth());
    const float sy = static_cast<float>(t.rasterHeight()) / static_cast<float>(t.naturalHeight());
    region = {r.x * sx, r.y * sy, r.w * sx, r.h * sy};
    return tex;
}
}  // namespace

SDL_Texture* textureOf(Texture& t, SDL_Renderer* renderer, float kx, float ky) {
    return t.textureFor(renderer, static_cast<int>(std::ceil(static_cast<float>(t.naturalWidth()) * kx)),
                        static_cast<int>(std::ceil(static_cast<float>(t.naturalHeight()) * ky)));
}

void SpriteDraw::draw(SDL_Renderer* renderer, const Sprite& sprite, RectF dst, Color color, float u0, float v0,
                      float u1, float v1, double angle, Vec2 pivot, bool flipX, bool flipY, Vec2 shownSize) {
    if (!sprite.texture() || dst.w <= 0 || dst.h <= 0 || color.a <= 0.0f) return;
    if (u1 <= u0 || v1 <= v0) return;
    // The size the whole sprite would have on screen decides the raster.
    SDL_FRect region;
    // A part 30 pixels wide covering u 0.25 to 0.5 means a whole sprite 120 wide; the check above
    // keeps the divisors positive.
    if (shownSize.x <= 0 || shownSize.y <= 0) shownSize = {dst.w / (u1 - u0), dst.h / (v1 - v0)};
    SDL_Texture* tex = rasterFor(renderer, sprite, shownSize.x, shownSize.y, region);
    if (!tex) return;
    const SDL_Color mod{channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
    // Source rectangles are whole pixels; round outward a little less than a pixel.
    SDL_Rect src{static_cast<int>(std::lround(region.x + region.w * u0)),
                 static_cast<int>(std::lround(region.y + region.h * v0)), 0, 0};
    // The far edge is rounded, not the width, so neighbouring parts meet: 101 pixels split at 0.5
    // give 0 to 51 and 51 to 101. A very thin part still gets one pixel.
    src.w = std::max(1, static_cast<int>(std::lround(region.x + region.w * u1)) - src.x);
    src.h = std::max(1, static_cast<int>(std::lround(region.y + region.h * v1)) - src.y);
    SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    // Within a pixel of the raster's own size: copy it unscaled at a whole pixel.
    if (std::fabs(dst.w - static_cast<float>(src.w)) < 1.0f && std::fabs(dst.h - static_cast<float>(src.h)) < 1.0f) {
        d = {std::round(dst.x + (dst.w - static_cast<float>(src.w)) * 0.5f),
             std::round(dst.y + (dst.h - static_cast<float>(src.h)) * 0.5f), static_cast<float>(src.w),
             static_cast<float>(src.h)};
    }
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (angle == 0.0 && flip == 0) {
        Draw::copy(renderer, tex, &src, d, mod);
    } else {
        Draw::copyEx(renderer, tex, &src, d, mod, angle, {pivot.x, pivot.y}, static_cast<SDL_RendererFlip>(flip));
    }
}

void SpriteDraw::drawTriangles(SDL_Renderer* renderer, const Sprite& sprite, const Vertex* vertices, int count,
                               Color color, Vec2 shownSize) {
    if (!sprite.texture() || count < 3 || color.a <= 0.0f) return;
    SDL_FRect region;
    SDL_Texture* tex = rasterFor(renderer, sprite, shownSize.x, shownSize.y, region);
    if (!tex) return;
    // SDL takes texture coordinates as fractions of the whole texture, so region pixels are
    // divided by its size; the 1s keep the divisors nonzero if the query fails.
    int tw = 1, th = 1;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    SDL_Color c{channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
    std::vector<SDL_Vertex> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        v[i].position = {vertices[i].position.x, vertices[i].position.y};
        v[i].color = c;
        v[i].tex_coord = {(region.x + region.w * vertices[i].uv.x) / static_cast<float>(tw),
                          (region.y + region.h * vertices[i].uv.y) / static_cast<float>(th)};
    }
    Draw::triangles(renderer, tex, v.data(), count);
}

}  // namespace engine
