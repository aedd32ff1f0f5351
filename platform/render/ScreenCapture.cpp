/*
 * Reads a rectangle of the drawn frame back from the renderer into a picture of tightly packed RGB
 * bytes. The whole-screen calls both end in readPixels, which clips the area to the display,
 * settles the display and only then reads.
 */
#include "platform/render/ScreenCapture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/base/Error.h"

namespace engine {

Picture ScreenCapture::captureScreen() {
    Display* d = Display::current();
    if (!d) throw Error("no display to capture");
    return captureScreen(*d);
}

Picture ScreenCapture::captureScreen(Display& display) {
    return readPixels(display, {0, 0, static_cast<float>(display.width()), static_cast<float>(display.height())});
}

Picture ScreenCapture::readPixels(Display& display, RectF area) {
    const int sw = display.width(), sh = display.height();
    // The edges are rounded, not the size, so adjoining areas meet without a gap: x 10.4 and width
    // 5.2 give 10 to 16, six pixels.
    const int x0 = std::clamp(static_cast<int>(std::lround(area.x)), 0, sw);
    const int y0 = std::clamp(static_cast<int>(std::lround(area.y)), 0, sh);
    const int x1 = std::clamp(static_cast<int>(std::lround(area.x + area.w)), 0, sw);
    const int y1 = std::clamp(static_cast<int>(std::lround(area.y + area.h)), 0, sh);
    Picture p(x1 - x0, y1 - y0);
    // An area wholly off the screen ends here, before the renderer is touched.
    if (p.width == 0 || p.height == 0) return p;
    display.settle();
    // SDL counts rows from the top.
    SDL_Rect r{x0, sh - y1, p.width, p.height};
    SDL_RenderSetClipRect(display.renderer(), nullptr);
    if (SDL_RenderReadPixels(display.renderer(), &r, SDL_PIXELFORMAT_RGB24, p.rgb.data(), p.width * 3) != 0) {
        throw Error(std::string("cannot read the screen: ") + SDL_GetError());
    }
    return p;
}

}  // namespace engine
