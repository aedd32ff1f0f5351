// Lays out the UI: every rectangle from its anchors within its parent, layout
// groups before their children, scroll views and bars kept in step. The UI system
// runs it every frame; refresh() runs it at once (to read a content's new height
// in the same frame, say).
#pragma once

#include <vector>

#include "platform/render/Display.h"

namespace engine {

class Canvas;
class Graphic;
class RectTransform;
class SceneObject;

struct UiNode {
    SceneObject* object = nullptr;
    RectF screen;             // window pixels, upper-left origin
    RectF clip;               // window pixels
    float pixelScale = 1.0f;  // pixels per canvas unit, scale included
};

class UiLayout {
  public:
    // The nodes of a canvas in drawing order.
    static std::vector<UiNode> layOut(Canvas& canvas, const Display& display);
    // Lays out the canvas that holds the object now.
    static void refresh(SceneObject& object);
};

}  // namespace engine
