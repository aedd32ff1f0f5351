/*
 * Turns a collider's local offset and size into world bounds and tests points against them. Both
 * shapes build on the same centre and scale helpers and work everything out anew on each call, so
 * nothing here goes stale when an object moves or is rescaled.
 */
#include "platform/render/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/render/Registry.h"
#include "platform/render/SpriteRenderer.h"

namespace engine {

Collider2D::Collider2D() {
    Registry<Collider2D>::add(this);
    disableUpdate();
}

Collider2D::~Collider2D() { Registry<Collider2D>::remove(this); }

int Collider2D::sortingOrder() const {
    if (auto* r = gameObject().getComponentInChildren<SpriteRenderer>(true)) return r->sortingOrder();
    return 0;
}

Vec3 Collider2D::worldScale() const {
    Vec3 s = gameObject().transform().lossyScale();
    // A mirrored object has a negative scale; without the absolute values its extents would be
    // negative and no point could pass the box test.
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

Vec3 Collider2D::worldCenter() const {
    const Vec3 s = gameObject().transform().lossyScale();
    const Vec3 p = gameObject().transform().position();
    // The sign of the scale counts here: an offset of 1 at scale -2 lies 2 units to the left.
    return {p.x + offset_.x * s.x, p.y + offset_.y * s.y, p.z};
}

Bounds BoxCollider2D::bounds() const {
    const Vec3 s = worldScale();
    return {worldCenter(), {size_.x * 0.5f * s.x, size_.y * 0.5f * s.y, 0.0f}};
}

bool BoxCollider2D::overlapPoint(Vec2 p) const {
    const Bounds b = bounds();
    return std::fabs(p.x - b.center.x) <= b.extents.x && std::fabs(p.y - b.center.y) <= b.extents.y;
}

Bounds CircleCollider2D::bounds() const {
    const Vec3 s = worldScale();
    // The larger axis wins: radius 0.5 at scale (2, 1) gives 1.0.
    const float r = radius_ * std::max(s.x, s.y);
    return {worldCenter(), {r, r, 0.0f}};
}

bool CircleCollider2D::overlapPoint(Vec2 p) const {
    const Bounds b = bounds();
    const float dx = p.x - b.center.x, dy = p.y - b.center.y;
    return dx * dx + dy * dy <= b.extents.x * b.extents.x;
}

}  // namespace engine
