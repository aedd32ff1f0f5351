/*
 * Writes the tightly packed RGB rows to a PNG through a temporary SDL surface, logging the reason
 * for any failure.
 */
#include "platform/render/Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/Log.h"
#include "platform/render/SdlHandles.h"

namespace engine {

bool Picture::savePng(const std::string& path) const {
    // Stops a default-made picture, whose rgb is empty, before SDL is handed its pixels.
    if (width <= 0 || height <= 0) {
        Log::error("cannot save an empty picture to " + path);
        return false;
    }
    // The surface borrows the picture's pixels; the handle frees the surface alone.
    SurfaceHandle s(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgb.data()), width, height, 24,
                                                       width * 3, SDL_PIXELFORMAT_RGB24));
    if (!s) {
        Log::error(std::string("cannot save picture: ") + SDL_GetError());
        return false;
    }
    // IMG_SavePNG returns 0 on success, hence the comparison.
    const bool ok = IMG_SavePNG(s.get(), path.c_str()) == 0;
    if (!ok) Log::error("cannot save picture to " + path + ": " + IMG_GetError());
    return ok;
}

}  // namespace engine
