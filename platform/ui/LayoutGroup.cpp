/*
 * Computes child positions from the container's size and writes them into the children's
 * RectTransforms through pin. Each arrange collects the children that take part with placed, walks
 * them in child order and returns the needed height, paddings included. A column may call arrange
 * on a nested group first, so heights are settled from the inside out.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {
// The anchor is the parent's upper-left corner and y grows upwards, so distances from the top are
// negated. Left 10, top 20, size 100 x 40 and a centred pivot give the position (60, -40).
void pin(RectTransform& r, float left, float top, Vec2 size) {
    r.setAnchors({0, 1}, {0, 1});
    r.setSizeDelta(size);
    const Vec2 p = r.pivot();
    r.setAnchoredPosition({left + size.x * p.x, -top - size.y * (1.0f - p.y)});
}

std::vector<RectTransform*> placed(SceneObject& container) {
    std::vector<RectTransform*> out;
    for (SceneObject* child : container.children()) {
        if (!child->activeSelf() || child->destroyPending()) continue;
        if (auto* r = child->getComponent<RectTransform>()) out.push_back(r);
    }
    return out;
}

}  // namespace

float VerticalLayoutGroup::arrange(Vec2 size) {
    float y = padding.top;
    bool first = true;
    const float inner = size.x - padding.left - padding.right;
    for (RectTransform* r : placed(gameObject())) {
        Vec2 s = r->sizeDelta();
        const float w = controlChildWidth ? inner : s.x;
        if (auto* nested = r->gameObject().getComponent<LayoutGroup>();
            nested && nested->enabled() && nested->fitHeight) {
            // The nested height must be known before the child is pinned, as it also sets where
            // the next child starts.
            s.y = nested->arrange({w, s.y});
        }
        if (s.y <= 0) {
            // The width is still kept current, though the child is not pinned and y does not move.
            r->setSizeDelta({w, 0});
            continue;
        }
        if (!first) y += spacing;
        first = false;
        pin(*r, padding.left + (inner - w) * 0.5f, y, {w, s.y});
        y += s.y;
    }
    return y + padding.bottom;
}

float HorizontalLayoutGroup::arrange(Vec2 size) {
    const std::vector<RectTransform*> items = placed(gameObject());
    float width = 0, height = 0;
    for (RectTransform* r : items) {
        width += r->sizeDelta().x;
        height = std::max(height, r->sizeDelta().y);
    }
    if (!items.empty()) width += spacing * static_cast<float>(items.size() - 1);
    // With an inner width of 300 and two children of 100 spaced by 20, the row is 220 wide and
    // starts 40 after the left padding. A row too wide spills over both sides equally.
    float x = padding.left + (size.x - padding.left - padding.right - width) * 0.5f;
    for (RectTransform* r : items) {
        const Vec2 s = r->sizeDelta();
        pin(*r, x, padding.top, s);
        x += s.x + spacing;
    }
    return padding.top + height + padding.bottom;
}

float GridLayoutGroup::arrange(Vec2 size) {
    const float inner = size.x - padding.left - padding.right;
    int cols = columns;
    // A row has one gap fewer than cells, so one spacing is added first: (320 + 10) / (100 + 10)
    // gives 3 columns. At least one column is kept, as the code below divides by cols.
    if (cols <= 0) cols = std::max(1, static_cast<int>(std::floor((inner + spacing.x) / (cellSize.x + spacing.x))));
    const std::vector<RectTransform*> items = placed(gameObject());
    const float rowWidth = static_cast<float>(cols) * cellSize.x + static_cast<float>(cols - 1) * spacing.x;
    // A grid wider than the container stays at the left padding instead of shifting out past it.
    const float left = padding.left + (centre ? std::max(0.0f, (inner - rowWidth) * 0.5f) : 0.0f);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int c = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        pin(*items[i], left + static_cast<float>(c) * (cellSize.x + spacing.x),
            padding.top + static_cast<float>(row) * (cellSize.y + spacing.y), cellSize);
    }
    // Rounds up so a part-filled row counts: 7 items in 3 columns make 3 rows.
    const int rows = static_cast<int>((items.size() + cols - 1) / cols);
    const float h = rows > 0 ? static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y : 0;
    return padding.top + h + padding.bottom;
}

}  // namespace engine
