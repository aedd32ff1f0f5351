/*
 * Turns a canvas's object tree into screen rectangles and a flat node list with parents ahead of
 * their children. Each visit settles an object's own size, stores its rectangles in its
 * RectTransform, then passes its size, transform and clip down. refresh() runs the same layout for
 * those stored results and drops the list.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>

#include "platform/base/Error.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/ScrollView.h"

namespace engine {

namespace {

// Maps a local point to canvas units as offset plus factor times coordinate, per axis.
struct Affine {
    float ox = 0, oy = 0, kx = 1, ky = 1;
};

RectF intersect(RectF a, RectF b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that don't overlap yield zero size, not a negative one: spans 0..10 and 20..30
    // give width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

struct Pass {
    const Display& display;
    RectF viewport;
    float scale;
    std::vector<UiNode>* out;

    void visit(SceneObject& o, Vec2 parentSize, Affine parent, RectF clip, bool root) {
        // Skips the whole subtree, so its RectTransforms keep their earlier results.
        if (!o.activeInHierarchy()) return;
        RectTransform* rt = o.getComponent<RectTransform>();
        RectF local{0, 0, parentSize.x, parentSize.y};
        if (rt && !root) local = rt->localRectIn(parentSize);
        if (auto* lg = o.getComponent<LayoutGroup>(); lg && lg->enabled()) {
            // Runs before the children are visited, so they are measured as arranged.
            const float h = lg->arrange({local.w, local.h});
            if (lg->fitHeight && rt && !root) {
                // The size delta is what the height adds to the anchor span: with anchors 0 to 1,
                // a parent 600 high and content of 250, it is -350.
                rt->setSizeDelta({rt->sizeDelta().x, h - (rt->anchorMax().y - rt->anchorMin().y) * parentSize.y});
                local = rt->localRectIn(parentSize);
            }
        }
        if (auto* sv = o.getComponent<ScrollView>()) sv->sync();
        if (auto* sb = o.getComponent<ScrollBar>()) sb->placeHandle();
        Affine a = parent;
        if (!root) {
            const Vec3 s = o.transform().localScale();
            const Vec2 piv = rt ? rt->pivot() : Vec2{0.5f, 0.5f};
            const float px = piv.x * local.w, py = piv.y * local.h;
            a.kx = parent.kx * s.x;
            a.ky = parent.ky * s.y;
            // Scaling keeps the pivot fixed: under an unscaled parent at 0, x 10, width 100, pivot
            // 0.5 and scale 2 give -40, so the box spans -40 to 160 around the same centre, 60.
            a.ox = parent.ox + parent.kx * (local.x + px - s.x * px);
            a.oy = parent.oy + parent.ky * (local.y + py - s.y * py);
        }
        const RectF canvas{a.ox, a.oy, a.kx * local.w, a.ky * local.h};
        // Canvas y points up and screen y down, so the screen top comes from the box's upper edge,
        // y plus height.
        const RectF screen{viewport.x + canvas.x * scale,
                           viewport.y + (Display::kReferenceHeight - canvas.y - canvas.h) * scale, canvas.w * scale,
                           canvas.h * scale};
        if (rt) {
            rt->setLaidOut(local, canvas, screen);
        }
        out->push_back({&o, screen, clip, scale * a.ky});
        RectF childClip = clip;
        // The node above keeps the inherited clip; a mask narrows only its descendants', and
        // nested masks intersect.
        if (o.getComponent<RectMask2D>()) childClip = intersect(clip, screen);
        for (SceneObject* child : o.children()) visit(*child, {local.w, local.h}, a, childClip, false);
    }
};

}  // namespace

std::vector<UiNode> UiLayout::layOut(Canvas& canvas, const Display& display) {
    std::vector<UiNode> nodes;
    const RectF vp = display.viewport();
    Pass pass{display, vp, display.scale(), &nodes};
    // Twice: scroll views place their content from the content's size of the first round.
    for (int round = 0; round < 2; ++round) {
        // Drops the first round's nodes, which would otherwise appear twice.
        nodes.clear();
        pass.visit(canvas.gameObject(), {Display::kReferenceWidth, Display::kReferenceHeight}, {}, vp, true);
    }
    return nodes;
}

void UiLayout::refresh(SceneObject& object) {
    Canvas* c = Canvas::of(object);
    Display* d = Display::current();
    if (!c || !d) return;
    layOut(*c, *d);
}

}  // namespace engine
