// A vertical scroll bar: a value 0..1 (1 at the top, where a list starts) and a
// handle whose length is the visible part of the content (size 0..1). Dragging on
// the bar moves the value; change handlers hear every change.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/PointerHandler.h"

namespace engine {

class RectTransform;

class ScrollBar : public Component, public PointerHandler {
  public:
    using Handler = std::function<void(float)>;
    ScrollBar() { disableUpdate(); }
    float value() const { return value_; }
    void setValue(float v, bool notify = true);
    float size() const { return size_; }
    void setSize(float s);
    std::size_t addHandler(Handler h);
    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }

    // The handle: a child whose anchors the bar sets from value and size.
    void setHandle(RectTransform* handle) { handle_ = handle; }
    RectTransform* handle() const { return handle_; }
    // Places the handle (the layout pass calls it every frame).
    void placeHandle();

    void pointerDown(const UiPointer& p) override;
    void pointerDrag(const UiPointer& p) override;

  private:
    float valueAt(float canvasY) const;
    float value_ = 1.0f;
    float size_ = 0.2f;
    bool interactable_ = true;
    float grab_ = 0.0f;
    RectTransform* handle_ = nullptr;
    std::vector<std::pair<std::size_t, Handler>> handlers_;
    std::size_t nextId_ = 1;
};

}  // namespace engine
