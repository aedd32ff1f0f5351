/*
 * Finds the front collider under a point by scanning the whole registry, which is shared by all
 * engines and so is filtered by engine first.
 */
#include "platform/render/Physics2D.h"

#include "platform/core/Engine.h"
#include "platform/render/Registry.h"

namespace engine {

Collider2D* Physics2D::overlapPoint(Engine& engine, Vec2 world) {
    Collider2D* best = nullptr;
    int bestOrder = 0;
    for (Collider2D* c : Registry<Collider2D>::all()) {
        if (&c->engine() != &engine || !c->isActiveAndEnabled()) continue;
        if (!c->overlapPoint(world)) continue;
        const int order = c->sortingOrder();
        // The null test lets the first hit win whatever its order, even a negative one below
        // bestOrder's starting 0.
        if (!best || order > bestOrder || (order == bestOrder && c->sequence() > best->sequence())) {
            best = c;
            bestOrder = order;
        }
    }
    return best;
}

Collider2D* Physics2D::overlapPoint(Vec2 world) { return overlapPoint(Engine::current(), world); }

SceneObject* Physics2D::objectAt(Vec2 world) {
    Collider2D* c = overlapPoint(world);
    return c ? &c->gameObject() : nullptr;
}

}  // namespace engine
