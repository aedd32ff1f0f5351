/*
 * Converts points between an object's local space and world space by recursing through its
 * parents. Going out, each level scales, rotates about z and adds its position before the parent
 * does the same; going in, the outermost ancestor is undone first. World values are worked out
 * afresh on each call from the stored local ones.
 */
#include "platform/core/Transform.h"

#include <cmath>
#include <numbers>

#include "platform/core/SceneObject.h"

namespace engine {

namespace {
Vec3 rotateZ(Vec3 v, float degrees) {
    if (degrees == 0.0f) return v;
    float rad = degrees * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(rad);
    float s = std::sin(rad);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

Vec3 Transform::transformPoint(Vec3 local) const {
    Vec3 p = rotateZ(scaled(local, localScale_), localRotation_) + localPosition_;
    if (SceneObject* parent = owner_.parent()) return parent->transform().transformPoint(p);
    return p;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 p = world;
    if (SceneObject* parent = owner_.parent()) p = parent->transform().inverseTransformPoint(world);
    // Undoes the steps of transformPoint in reverse: position, rotation, then scale. A scale of 0
    // has no inverse, so that coordinate becomes 0 instead of infinity or NaN.
    p = rotateZ(p - localPosition_, -localRotation_);
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

Vec3 Transform::position() const {
    if (SceneObject* parent = owner_.parent()) return parent->transform().transformPoint(localPosition_);
    return localPosition_;
}

void Transform::setPosition(Vec3 world) {
    if (SceneObject* parent = owner_.parent()) {
        Changes::set(localPosition_, parent->transform().inverseTransformPoint(world));
    } else {
        Changes::set(localPosition_, world);
    }
}

float Transform::rotation() const {
    // A plain sum, not wrapped: 350 under a parent at 20 gives 370.
    float r = localRotation_;
    for (SceneObject* p = owner_.parent(); p; p = p->parent()) r += p->transform().localRotation();
    return r;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (SceneObject* p = owner_.parent(); p; p = p->parent()) s = scaled(s, p->transform().localScale());
    return s;
}

}  // namespace engine
