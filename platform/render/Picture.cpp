#include "platform/render/Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/Log.h"

namespace engine {

bool Picture::savePng(const std::string& path) const {
    if (width <= 0 || height <= 0) {
        Log::error("cannot save an empty picture to " + path);
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgb.data()), width, height, 24,
                                                        width * 3, SDL_PIXELFORMAT_RGB24);
    if (!s) {
        Log::error(std::string("cannot save picture: ") + SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) Log::error("cannot save picture to " + path + ": " + IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace engine
