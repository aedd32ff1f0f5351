// The root of a UI tree. Its rectangle is the whole reference screen (720 x 1280
// canvas units); the canvas is drawn after the world and scales with the window
// through the display's letterbox. Canvases draw by sorting order; within a
// canvas, children draw in hierarchy order (later siblings on top).
#pragma once

#include <cstdint>

#include "platform/core/Changes.h"
#include "platform/core/Component.h"

namespace engine {

class SceneObject;

class Canvas : public Component {
  public:
    Canvas();
    ~Canvas() override;
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int o) { Changes::set(sortingOrder_, o); }
    std::uint64_t sequence() const { return sequence_; }
    // The canvas an object belongs to (its nearest ancestor with one), or nullptr.
    static Canvas* of(const SceneObject& object);

  private:
    int sortingOrder_ = 0;
    std::uint64_t sequence_;
};

}  // namespace engine
