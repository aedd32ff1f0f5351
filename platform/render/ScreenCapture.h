// Copies what has been drawn into a picture. Call it at the end of a frame, after
// the drawing and before the frame is shown (a routine that has awaited
// Wait::endOfFrame(), or an EngineSystem's endOfFrame).
#pragma once

#include "platform/render/Display.h"
#include "platform/render/Picture.h"

namespace engine {

class ScreenCapture {
  public:
    // The whole screen of the current display. Throws engine::Error without one.
    static Picture captureScreen();
    static Picture captureScreen(Display& display);
    // The area x, y, width, height of the screen in pixels, measured from the
    // screen's lower-left corner (as phone capture code counts), clipped to it.
    static Picture readPixels(Display& display, RectF areaFromBottomLeft);
};

}  // namespace engine
