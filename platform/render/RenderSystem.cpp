#include "platform/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Registry.h"
#include "platform/render/SpriteDraw.h"
#include "platform/render/SpriteRenderer.h"

namespace engine {

void RenderSystem::render(Engine& engine) {
    Camera* camera = Camera::main();
    display_.beginFrame(camera ? camera->backgroundColor() : Color::hex(0x2b1740));
    if (!camera) return;
    const RectF vp = display_.viewport();
    SDL_Rect clip{static_cast<int>(vp.x), static_cast<int>(vp.y), static_cast<int>(std::ceil(vp.w)),
                  static_cast<int>(std::ceil(vp.h))};
    SDL_RenderSetClipRect(display_.renderer(), &clip);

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
    for (SpriteRenderer* r : list) {
        const Sprite& s = *r->sprite();
        Transform& t = r->transform();
        const Vec3 scale = t.lossyScale();
        const Vec2 size = s.worldSize();
        const float w = size.x * std::fabs(scale.x) * ppu, h = size.y * std::fabs(scale.y) * ppu;
        if (w < 0.5f || h < 0.5f) continue;
        const Vec2 at = camera->worldToScreenPoint(display_, t.position());
        const Vec2 pivot{s.pivot().x * w, (1.0f - s.pivot().y) * h};
        RectF dst{at.x - pivot.x, at.y - pivot.y, w, h};
        if (dst.x > vp.x + vp.w || dst.y > vp.y + vp.h || dst.x + w < vp.x || dst.y + h < vp.y) continue;
        SpriteDraw::draw(display_.renderer(), s, dst, r->color(), 0, 0, 1, 1, -static_cast<double>(t.rotation()), pivot,
                         (scale.x < 0) != r->flipX(), scale.y < 0);
    }
    SDL_RenderSetClipRect(display_.renderer(), nullptr);
}

}  // namespace engine
