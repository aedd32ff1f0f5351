/*
 * Builds sprites from a texture and a region of it, replacing unusable sizes and scales with
 * defaults.
 */
#include "platform/render/Sprite.h"

#include <filesystem>

namespace engine {

Sprite::Sprite(std::string name, std::shared_ptr<Texture> texture, RectF region, Vec2 pivot, float pixelsPerUnit)
    : name_(std::move(name)),
      texture_(std::move(texture)),
      region_(region),
      pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f) {
    if (texture_ && (region_.w <= 0 || region_.h <= 0)) {
        region_ = {0, 0, static_cast<float>(texture_->naturalWidth()), static_cast<float>(texture_->naturalHeight())};
    }
}

std::shared_ptr<Sprite> Sprite::load(const std::string& path, float worldWidth) {
    auto texture = Texture::load(path);
    // Height follows from the same scale: a 256 x 128 picture loaded 2 units wide gets 128 pixels
    // per unit and is 1 unit high.
    const float ppu = static_cast<float>(texture->naturalWidth()) / (worldWidth > 0 ? worldWidth : 1.0f);
    return std::make_shared<Sprite>(std::filesystem::path(path).stem().string(), texture, RectF{}, Vec2{0.5f, 0.5f},
                                    ppu);
}

}  // namespace engine
