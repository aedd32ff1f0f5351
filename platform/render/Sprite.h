// A sprite: a named region of a texture with a pivot. The piece kind of a candy is
// its sprite's name. In the world a sprite is pixelsPerUnit texture pixels to one
// world unit; in the UI it fills its rectangle.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/Display.h"
#include "platform/render/Texture.h"

namespace engine {

class Sprite {
  public:
    // region is in the texture's natural pixels (top-left origin); an empty region
    // means the whole texture. pivot is 0..1 from the region's lower-left corner.
    Sprite(std::string name, std::shared_ptr<Texture> texture, RectF region = {}, Vec2 pivot = {0.5f, 0.5f},
           float pixelsPerUnit = 100.0f);

    // A whole SVG or PNG file whose world size is worldWidth units wide; the sprite
    // is named after the file (without folder or extension). Throws engine::Error.
    static std::shared_ptr<Sprite> load(const std::string& path, float worldWidth = 1.0f);

    const std::string& name() const { return name_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    RectF region() const { return region_; }
    Vec2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // Size in world units at scale 1.
    Vec2 worldSize() const { return {region_.w / pixelsPerUnit_, region_.h / pixelsPerUnit_}; }
    // Size in natural pixels (the UI's "native size").
    Vec2 nativeSize() const { return {region_.w, region_.h}; }
    // Nine-slice border in natural pixels: left, bottom, right, top (all 0: none).
    struct Border {
        float left = 0, bottom = 0, right = 0, top = 0;
    };
    Border border() const { return border_; }
    void setBorder(Border b) { border_ = b; }

  private:
    std::string name_;
    std::shared_ptr<Texture> texture_;
    RectF region_;
    Vec2 pivot_;
    float pixelsPerUnit_;
    Border border_;
};

}  // namespace engine
