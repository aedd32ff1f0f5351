/*
 * Converts between the stored form of a rectangle (anchors, pivot, size delta and the object's
 * local position) and its edges. The offset setters and shorthands write that form, and
 * localRectIn resolves it against a parent's size.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/SceneObject.h"

namespace engine {

Vec2 RectTransform::anchoredPosition() const {
    const Vec3 p = gameObject().transform().localPosition();
    return {p.x, p.y};
}

void RectTransform::setAnchoredPosition(Vec2 p) {
    Vec3 l = gameObject().transform().localPosition();
    // Keeps z, which the anchored position does not cover.
    gameObject().transform().setLocalPosition({p.x, p.y, l.z});
}

Vec2 RectTransform::offsetMin() const {
    const Vec2 a = anchoredPosition();
    return {a.x - sizeDelta_.x * pivot_.x, a.y - sizeDelta_.y * pivot_.y};
}

Vec2 RectTransform::offsetMax() const {
    const Vec2 a = anchoredPosition();
    return {a.x + sizeDelta_.x * (1.0f - pivot_.x), a.y + sizeDelta_.y * (1.0f - pivot_.y)};
}

void RectTransform::setOffsetMin(Vec2 v) {
    // Read before the size changes, since it depends on it. With a centred pivot, size 100 and
    // position 0, moving the minimum from -50 to -30 gives size 80 and position 10, and the
    // maximum stays at 50.
    const Vec2 mx = offsetMax();
    Changes::set(sizeDelta_, Vec2{mx.x - v.x, mx.y - v.y});
    setAnchoredPosition({v.x + sizeDelta_.x * pivot_.x, v.y + sizeDelta_.y * pivot_.y});
}

void RectTransform::setOffsetMax(Vec2 v) {
    const Vec2 mn = offsetMin();
    Changes::set(sizeDelta_, Vec2{v.x - mn.x, v.y - mn.y});
    setAnchoredPosition({mn.x + sizeDelta_.x * pivot_.x, mn.y + sizeDelta_.y * pivot_.y});
}

void RectTransform::place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) {
    // The fields below are assigned directly, so the change is marked here by hand.
    Changes::mark();
    anchorMin_ = anchorMax_ = anchor;
    pivot_ = pivot;
    sizeDelta_ = size;
    setAnchoredPosition(position);
}

void RectTransform::stretch(float left, float bottom, float right, float top) {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    pivot_ = {0.5f, 0.5f};
    // Insets of 10 left and 30 right give a size delta of -40 and a position of -10.
    sizeDelta_ = {-(left + right), -(bottom + top)};
    setAnchoredPosition({(left - right) * 0.5f, (bottom - top) * 0.5f});
}

// For that case in a parent 200 wide, w is 160 and the pivot sits at 90, so x is 10 and 30 remain
// on the right.
RectF RectTransform::localRectIn(Vec2 parent) const {
    const Vec2 a = anchoredPosition();
    const float ax0 = anchorMin_.x * parent.x, ax1 = anchorMax_.x * parent.x;
    const float ay0 = anchorMin_.y * parent.y, ay1 = anchorMax_.y * parent.y;
    const float w = ax1 - ax0 + sizeDelta_.x, h = ay1 - ay0 + sizeDelta_.y;
    // The pivot sits at the anchors' reference point plus the anchored position.
    const float px = ax0 + (ax1 - ax0) * pivot_.x + a.x, py = ay0 + (ay1 - ay0) * pivot_.y + a.y;
    return {px - w * pivot_.x, py - h * pivot_.y, w, h};
}

}  // namespace engine
