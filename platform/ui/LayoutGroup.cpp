#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {
void pin(RectTransform& r, float left, float top, Vec2 size) {
    r.setAnchors({0, 1}, {0, 1});
    r.setSizeDelta(size);
    const Vec2 p = r.pivot();
    r.setAnchoredPosition({left + size.x * p.x, -top - size.y * (1.0f - p.y)});
}
}  // namespace

float VerticalLayoutGroup::arrange(Vec2 size) {
    float y = padding.top;
    bool first = true;
    const float inner = size.x - padding.left - padding.right;
    for (SceneObject* child : gameObject().children()) {
        if (!child->activeSelf() || child->destroyPending()) continue;
        auto* r = child->getComponent<RectTransform>();
        if (!r) continue;
        if (!first) y += spacing;
        first = false;
        const Vec2 s = r->sizeDelta();
        const float w = controlChildWidth ? inner : s.x;
        pin(*r, padding.left + (inner - w) * 0.5f, y, {w, s.y});
        y += s.y;
    }
    return y + padding.bottom;
}

float GridLayoutGroup::arrange(Vec2 size) {
    const float inner = size.x - padding.left - padding.right;
    int cols = columns;
    if (cols <= 0) cols = std::max(1, static_cast<int>(std::floor((inner + spacing.x) / (cellSize.x + spacing.x))));
    std::vector<RectTransform*> items;
    for (SceneObject* child : gameObject().children()) {
        if (!child->activeSelf() || child->destroyPending()) continue;
        if (auto* r = child->getComponent<RectTransform>()) items.push_back(r);
    }
    const float rowWidth = static_cast<float>(cols) * cellSize.x + static_cast<float>(cols - 1) * spacing.x;
    const float left = padding.left + (centre ? std::max(0.0f, (inner - rowWidth) * 0.5f) : 0.0f);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int c = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        pin(*items[i], left + static_cast<float>(c) * (cellSize.x + spacing.x),
            padding.top + static_cast<float>(row) * (cellSize.y + spacing.y), cellSize);
    }
    const int rows = static_cast<int>((items.size() + cols - 1) / cols);
    const float h = rows > 0 ? static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y : 0;
    return padding.top + h + padding.bottom;
}

}  // namespace engine
