/*
 * Draws an image in one of several ways, with a sprite or as plain colour. draw settles the colour
 * and the rectangle first, then hands sliced sprites to drawSliced and radial fills to drawRadial,
 * and handles plain and straight fills itself. Throughout, positions are window pixels with y
 * down, while texture coordinates run from 0 to 1 across the sprite's region.
 */
#include "platform/ui/Image.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/SpriteDraw.h"

namespace engine {

namespace {
// Adding 0.5 rounds to nearest instead of cutting off: 0.5 becomes 128.
Uint8 channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Where a ray from the centre at angle a (radians, 0 = right, counter-clockwise,
// screen y down so sin is negated) leaves the unit square -1..1.
Vec2 squareEdge(float a) {
    const float c = std::cos(a), s = -std::sin(a);
    // Stretches the direction until its longer component is 1. At 45 degrees (0.707, -0.707)
    // becomes (1, -1), the upper right corner. The divisor is at least about 0.707, so never zero.
    const float k = 1.0f / std::max(std::fabs(c), std::fabs(s));
    return {c * k, s * k};
}
}  // namespace

void Image::draw(const UiDrawContext& ctx, RectF rect) {
    Color color = drawnColor();
    color.a *= ctx.alpha;
    if (color.a <= 0.0f || rect.w <= 0 || rect.h <= 0) return;
    if (preserveAspect_ && sprite_ && sprite_->region().h > 0) {
        const float aspect = sprite_->region().w / sprite_->region().h;
        // The sprite is fitted inside and centred: a square one in a 200 x 100 rectangle becomes
        // 100 wide and moves right by 50.
        if (rect.w / rect.h > aspect) {
            const float w = rect.h * aspect;
            rect.x += (rect.w - w) * 0.5f;
            rect.w = w;
        } else {
            const float h = rect.w / aspect;
            rect.y += (rect.h - h) * 0.5f;
            rect.h = h;
        }
    }
    if (type_ == Type::kSliced && sprite_) {
        drawSliced(ctx, rect, color);
        return;
    }
    if (type_ == Type::kFilled && fillMethod_ == FillMethod::kRadial360) {
        drawRadial(ctx, rect, color);
        return;
    }
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    RectF dst = rect;
    // Rectangle and texture range shrink together, so the fill uncovers the image instead of
    // squeezing it. At 0.25 from the right (origin 1), the last quarter of the width shows u from
    // 0.75 to 1.
    if (type_ == Type::kFilled) {
        const float f = fillAmount_;
        if (f <= 0.0f) return;
        if (fillMethod_ == FillMethod::kHorizontal) {
            dst.w = rect.w * f;
            if (fillOrigin_ == 1) {
                dst.x = rect.x + rect.w - dst.w;
                u0 = 1 - f;
            } else {
                u1 = f;
            }
        } else {
            // Origin 1 fills from the top down, any other from the bottom up.
            dst.h = rect.h * f;
            if (fillOrigin_ == 1) {
                v1 = f;
            } else {
                dst.y = rect.y + rect.h - dst.h;
                v0 = 1 - f;
            }
        }
    }
    if (!sprite_) {
        const SDL_FRect r{dst.x, dst.y, dst.w, dst.h};
        Draw::fill(ctx.renderer, &r, 1, {channel(color.r), channel(color.g), channel(color.b), channel(color.a)},
                   SDL_BLENDMODE_BLEND);
        return;
    }
    SpriteDraw::draw(ctx.renderer, *sprite_, dst, color, u0, v0, u1, v1, 0.0, {}, false, false, {rect.w, rect.h});
}

void Image::drawSliced(const UiDrawContext& ctx, RectF rect, Color color) {
    const Sprite& s = *sprite_;
    const Sprite::Border b = s.border();
    const RectF region = s.region();
    const float k = sliceScale_ * ctx.pixelScale;
    // Corners keep their size; shrink them together when the rectangle is too small.
    float l = b.left * k, r = b.right * k, t = b.top * k, bo = b.bottom * k;
    // One factor for both axes keeps the corners in proportion: borders of 80 in a width of 40
    // give 0.5. The floor of 1 avoids dividing by zero when there are no borders.
    const float fit = std::min({1.0f, rect.w / std::max(1.0f, l + r), rect.h / std::max(1.0f, t + bo)});
    l *= fit, r *= fit, t *= fit, bo *= fit;
    const float xs[4] = {rect.x, rect.x + l, rect.x + rect.w - r, rect.x + rect.w};
    const float ys[4] = {rect.y, rect.y + t, rect.y + rect.h - bo, rect.y + rect.h};
    // The cuts in the texture use the unscaled borders, so shrinking the corners on screen does
    // not change which part of the sprite they show.
    const float us[4] = {0, b.left / region.w, 1 - b.right / region.w, 1};
    const float vs[4] = {0, b.top / region.h, 1 - b.bottom / region.h, 1};
    const Vec2 shown{region.w * k * fit, region.h * k * fit};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            RectF d{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            // Skips cells with no area, such as those of a missing border or a middle squeezed
            // away.
            if (d.w <= 0.01f || d.h <= 0.01f) continue;
            SpriteDraw::draw(ctx.renderer, s, d, color, us[i], vs[j], us[i + 1], vs[j + 1], 0.0, {}, false, false,
                             shown);
        }
    }
}

void Image::drawRadial(const UiDrawContext& ctx, RectF rect, Color color) {
    const float f = fillAmount_;
    if (f <= 0.0f) return;
    // Start direction: bottom, right, top, left; angles counter-clockwise from the right.
    static constexpr float kPi = 3.14159265358979f;
    const float starts[4] = {-kPi / 2, 0.0f, kPi / 2, kPi};
    // Wraps any origin into 0..3, negative ones too: -1 gives 3.
    const float start = starts[((fillOrigin_ % 4) + 4) % 4];
    const float sweep = 2 * kPi * f * (fillClockwise_ ? -1.0f : 1.0f);
    const Vec2 centre{rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f};
    // Maps the unit square to the rectangle and to the texture alike, so a point keeps its place
    // in the image.
    auto vertexAt = [&](Vec2 unit) {
        SpriteDraw::Vertex v;
        v.position = {centre.x + unit.x * rect.w * 0.5f, centre.y + unit.y * rect.h * 0.5f};
        v.uv = {(unit.x + 1) * 0.5f, (unit.y + 1) * 0.5f};
        return v;
    };
    // The outline of the swept part of the square: its start, the corners it passes
    // (at 45 degrees plus quarter turns in the unit square) and its end.
    std::vector<float> angles{start};
    const float lo = std::min(start, start + sweep), hi = std::max(start, start + sweep);
    std::vector<float> corners;
    // These corners span -675 to 765 degrees, enough for a full turn either way from any start.
    for (int k = -8; k <= 8; ++k) {
        const float a = kPi / 4 + static_cast<float>(k) * kPi / 2;
        if (a > lo && a < hi) corners.push_back(a);
    }
    // Corners were gathered in rising order, but a clockwise sweep meets them falling. A quarter
    // clockwise from the top gives 90, 45, 0 degrees, hence two triangles.
    if (sweep < 0) std::reverse(corners.begin(), corners.end());
    angles.insert(angles.end(), corners.begin(), corners.end());
    angles.push_back(start + sweep);
    std::vector<SpriteDraw::Vertex> tris;
    const SpriteDraw::Vertex c = vertexAt({0, 0});
    // A fan around the centre. Because the corners are among the angles, each outer side lies
    // along one edge of the square and does not cut across a corner.
    for (std::size_t i = 1; i < angles.size(); ++i) {
        tris.push_back(c);
        tris.push_back(vertexAt(squareEdge(angles[i - 1])));
        tris.push_back(vertexAt(squareEdge(angles[i])));
    }
    if (sprite_) {
        SpriteDraw::drawTriangles(ctx.renderer, *sprite_, tris.data(), static_cast<int>(tris.size()), color,
                                  {rect.w, rect.h});
        return;
    }
    std::vector<SDL_Vertex> v(tris.size());
    for (std::size_t i = 0; i < tris.size(); ++i) {
        v[i].position = {tris[i].position.x, tris[i].position.y};
        v[i].color = {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
        v[i].tex_coord = {0, 0};
    }
    Draw::triangles(ctx.renderer, nullptr, v.data(), static_cast<int>(v.size()));
}

}  // namespace engine
