/*
 * Draws the sprites of one engine through the main camera, back to front. It collects the drawable
 * renderers from the shared registry, sorts them, then works out each one's window rectangle and
 * hands it to SpriteDraw. The clip is state that carries over from sprite to sprite, so it is set
 * only when it changes and removed at the end.
 */
#include "platform/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/Registry.h"
#include "platform/render/SpriteDraw.h"
#include "platform/render/SpriteRenderer.h"

namespace engine {

void RenderSystem::render(Engine& engine) {
    Camera* camera = Camera::main();
    // The frame is begun even without a camera, so the window gets the fallback colour instead of
    // being left undrawn.
    display_.beginFrame(camera ? camera->backgroundColor() : Color::hex(0x2b1740));
    if (!camera) return;
    const RectF vp = display_.viewport();
    SDL_Rect clip{static_cast<int>(vp.x), static_cast<int>(vp.y), static_cast<int>(std::ceil(vp.w)),
                  static_cast<int>(std::ceil(vp.h))};
    Draw::setClip(display_.renderer(), &clip);

    std::vector<SpriteRenderer*> list;
    list.reserve(Registry<SpriteRenderer>::all().size());
    for (SpriteRenderer* r : Registry<SpriteRenderer>::all()) {
        if (r->sprite() && &r->engine() == &engine && r->isActiveAndEnabled()) list.push_back(r);
    }
    std::stable_sort(list.begin(), list.end(), [](SpriteRenderer* a, SpriteRenderer* b) {
        return a->sortingOrder() != b->sortingOrder() ? a->sortingOrder() < b->sortingOrder()
                                                      : a->sequence() < b->sequence();
    });
    const float ppu = camera->pixelsPerUnit(display_);
    // The window pixels a world rectangle covers, within the viewport.
    auto onWindow = [&](const RectF& world) {
        const Vec2 a = camera->worldToScreenPoint(display_, {world.x, world.y, 0});
        const Vec2 b = camera->worldToScreenPoint(display_, {world.x + world.w, world.y + world.h, 0});
        // Taking the smaller and larger of the two corners works whichever way the screen axes run
        // against the world's.
        const float x0 = std::max(std::min(a.x, b.x), vp.x), x1 = std::min(std::max(a.x, b.x), vp.x + vp.w);
        const float y0 = std::max(std::min(a.y, b.y), vp.y), y1 = std::min(std::max(a.y, b.y), vp.y + vp.h);
        return RectF{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    };
    // The viewport is the clip of every sprite without its own.
    std::optional<RectF> current;
    RectF area = vp;
    for (SpriteRenderer* r : list) {
        const Sprite& s = *r->sprite();
        Transform& t = r->transform();
        const Vec3 scale = t.lossyScale();
        const Vec2 size = s.worldSize();
        const float w = size.x * std::fabs(scale.x) * ppu, h = size.y * std::fabs(scale.y) * ppu;
        // The size ignores the sign of the scale; a sprite under half a pixel either way is
        // dropped.
        if (w < 0.5f || h < 0.5f) continue;
        // current starts empty, matching the viewport clip set above, so sprites without their own
        // clip cause no extra call.
        if (current != r->clip()) {
            current = r->clip();
            area = current ? onWindow(*current) : vp;
            SDL_Rect c = clip;
            if (current) {
                c.x = static_cast<int>(std::lround(area.x));
                c.y = static_cast<int>(std::lround(area.y));
                // Rounds both edges, not the width, so clips that touch still meet: x 10.4 and
                // width 5.3 give edges 10 and 16, a width of 6.
                c.w = static_cast<int>(std::lround(area.x + area.w)) - c.x;
                c.h = static_cast<int>(std::lround(area.y + area.h)) - c.y;
            }
            Draw::setClip(display_.renderer(), &c);
        }
        // An empty clip rectangle would turn clipping off.
        if (area.w < 1.0f || area.h < 1.0f) continue;
        const Vec2 at = camera->worldToScreenPoint(display_, t.position());
        // The sprite's pivot counts up from the bottom while window y runs down. A pivot of (0.5,
        // 0) on a 100 by 80 sprite becomes (50, 80), putting its bottom edge at the position.
        const Vec2 pivot{s.pivot().x * w, (1.0f - s.pivot().y) * h};
        RectF dst{at.x - pivot.x, at.y - pivot.y, w, h};
        if (dst.x > area.x + area.w || dst.y > area.y + area.h || dst.x + w < area.x || dst.y + h < area.y) continue;
        // The sign dropped from the size comes back as flips; a negative x scale and flipX cancel
        // out.
        SpriteDraw::draw(display_.renderer(), s, dst, r->color(), 0, 0, 1, 1, -static_cast<double>(t.rotation()), pivot,
                         (scale.x < 0) != r->flipX(), scale.y < 0);
    }
    // Whatever draws next must not inherit the last sprite's clip.
    Draw::setClip(display_.renderer(), nullptr);
}

}  // namespace engine
