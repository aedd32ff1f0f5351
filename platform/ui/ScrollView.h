// A vertically scrolling area: its content (a child of the viewport, usually with
// a layout group that fits its height) moves under the viewport, which clips it.
// Dragging anywhere inside, also starting on a button, and the mouse wheel move
// it; a vertical scroll bar, when set, shows and sets the position.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/PointerHandler.h"

namespace engine {

class RectTransform;
class ScrollBar;

class ScrollView : public Component, public PointerHandler {
  public:
    ScrollView() { disableUpdate(); }
    void setContent(RectTransform* content) { content_ = content; }
    RectTransform* content() const { return content_; }
    // The clipping rectangle; the scroll view's own rectangle when not set.
    void setViewport(RectTransform* viewport) { viewport_ = viewport; }
    RectTransform* viewport() const;
    void setVerticalScrollBar(ScrollBar* bar);
    ScrollBar* verticalScrollBar() const { return bar_; }

    // 1 shows the top of the content, 0 its bottom.
    float verticalNormalizedPosition() const { return position_; }
    void setVerticalNormalizedPosition(float p);
    // Moves the content up by this many canvas units (showing what lies below), or
    // down when negative, as far as it goes.
    void scrollBy(float units);
    // Canvas units per wheel notch.
    float wheelStep = 80.0f;

    // The layout pass calls it: places the content, sizes the bar's handle.
    void sync();

    bool takesDrags() const override { return true; }
    void pointerDown(const UiPointer&) override {}
    void pointerDrag(const UiPointer& p) override;
    bool wheel(float notches) override;

  private:
    float travel() const;
    RectTransform* content_ = nullptr;
    RectTransform* viewport_ = nullptr;
    ScrollBar* bar_ = nullptr;
    float position_ = 1.0f;
};

}  // namespace engine
