// The rectangle of a UI element inside its parent's rectangle, in canvas units
// (the 720 x 1280 reference screen; y grows upward, as in the layouts the game's
// scenes were drawn with). Anchors (0..1 of the parent) pin the corners; with
// both anchors at one point, sizeDelta is the size and the anchored position is
// the pivot's offset from that point. The anchored position is the object's
// local position (so a vertical tween of a UI object moves its anchored y), and
// the object's local scale scales the element and its children about the pivot.
#pragma once

#include "platform/core/Changes.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Display.h"

namespace engine {

class RectTransform : public Component {
  public:
    RectTransform() { disableUpdate(); }

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    void setAnchorMin(Vec2 a) { Changes::set(anchorMin_, a); }
    void setAnchorMax(Vec2 a) { Changes::set(anchorMax_, a); }
    void setAnchors(Vec2 min, Vec2 max) { Changes::set(anchorMin_, min), Changes::set(anchorMax_, max); }
    Vec2 pivot() const { return pivot_; }
    void setPivot(Vec2 p) { Changes::set(pivot_, p); }
    Vec2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(Vec2 s) { Changes::set(sizeDelta_, s); }
    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);

    // The lower-left and upper-right corners relative to their anchors.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);

    // Shorthands: pinned at one anchor point with a size; stretched over the
    // parent with insets left, bottom, right, top.
    void place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f});
    void stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // The rectangle in the parent's space for a parent of the given size, with x, y
    // its lower-left corner (before this object's scale).
    RectF localRectIn(Vec2 parentSize) const;
    // The last laid-out rectangle in canvas units (x, y lower left) and in window
    // pixels (x, y upper left). Brought up to date every frame and by UiLayout::refresh.
    RectF canvasRect() const { return canvasRect_; }
    RectF screenRect() const { return screenRect_; }
    // The element's size in canvas units, as last laid out (unscaled).
    Vec2 size() const { return {localRect_.w, localRect_.h}; }

    // The layout pass records its result here.
    void setLaidOut(RectF local, RectF canvas, RectF screen) {
        Changes::set(localRect_, local), Changes::set(canvasRect_, canvas), Changes::set(screenRect_, screen);
    }

  private:
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100.0f, 100.0f};
    RectF localRect_;
    RectF canvasRect_;
    RectF screenRect_;
};

}  // namespace engine
