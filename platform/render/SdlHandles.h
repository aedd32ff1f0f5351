// Owners of SDL's pictures, so none is freed twice or left behind.
//
// SDL frees every texture of a renderer when the renderer goes, and a later renderer
// can come back at the same address: a texture handle carries the serial of the
// renderer it was made on (Display::serialOf), destroys its texture only while that
// renderer lives, and tells whether it may still be drawn on the renderer at hand.
#pragma once

#include <cstdint>
#include <memory>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const;
};
// A surface in memory, freed when its handle goes.
using SurfaceHandle = std::unique_ptr<SDL_Surface, SurfaceFree>;

class TextureHandle {
  public:
    TextureHandle() = default;
    // Takes texture, made on renderer (nullptr gives an empty handle).
    TextureHandle(SDL_Renderer* renderer, SDL_Texture* texture);
    // The surface uploaded to renderer, blended; empty when SDL cannot make it.
    static TextureHandle fromSurface(SDL_Renderer* renderer, SDL_Surface* surface);
    ~TextureHandle() { reset(); }
    TextureHandle(TextureHandle&& other) noexcept;
    TextureHandle& operator=(TextureHandle&& other) noexcept;
    TextureHandle(const TextureHandle&) = delete;
    TextureHandle& operator=(const TextureHandle&) = delete;

    SDL_Texture* get() const { return texture_; }
    explicit operator bool() const { return texture_ != nullptr; }
    // Holds a texture made on this renderer, and it is still the renderer it was made on.
    bool liveOn(SDL_Renderer* renderer) const;
    // Destroys the texture (unless its renderer took it along already) and empties the handle.
    void reset();

  private:
    SDL_Texture* texture_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::uint64_t serial_ = 0;
};

}  // namespace engine
