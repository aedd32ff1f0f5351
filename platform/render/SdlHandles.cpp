/*
 * Ties a texture to the serial its renderer had when the handle was made, and compares serials
 * before the texture is destroyed or reported as usable. Moves carry texture, renderer and serial
 * together and empty the source, so two handles never own one texture.
 */
#include "platform/render/SdlHandles.h"

#include <SDL.h>

#include <utility>

#include "platform/render/Display.h"
#include "platform/render/DrawList.h"
#include "platform/render/ScaledCopy.h"

namespace engine {

void SurfaceFree::operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }

TextureHandle::TextureHandle(SDL_Renderer* renderer, SDL_Texture* texture)
    : texture_(texture), renderer_(texture ? renderer : nullptr), serial_(texture ? Display::serialOf(renderer) : 0) {
    if (texture_) Draw::name(texture_);
}

TextureHandle TextureHandle::fromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
    return TextureHandle(renderer, textureFromSurface(renderer, surface));
}

TextureHandle::TextureHandle(TextureHandle&& other) noexcept
    : texture_(std::exchange(other.texture_, nullptr)),
      renderer_(std::exchange(other.renderer_, nullptr)),
      serial_(std::exchange(other.serial_, 0)) {}

TextureHandle& TextureHandle::operator=(TextureHandle&& other) noexcept {
    // Without this test, moving a handle onto itself would destroy the texture it is meant to
    // keep.
    if (this != &other) {
        reset();
        texture_ = std::exchange(other.texture_, nullptr);
        renderer_ = std::exchange(other.renderer_, nullptr);
        serial_ = std::exchange(other.serial_, 0);
    }
    return *this;
}

bool TextureHandle::liveOn(SDL_Renderer* renderer) const {
    return texture_ && renderer == renderer_ && Display::serialOf(renderer) == serial_;
}

void TextureHandle::reset() {
    // The fields are cleared whether or not the texture is destroyed here, so a second reset, or
    // the destructor after one, does nothing.
    if (texture_ && Display::serialOf(renderer_) == serial_) Draw::destroy(renderer_, texture_);
    texture_ = nullptr;
    renderer_ = nullptr;
    serial_ = 0;
}

}  // namespace engine
