// Draws a sprite at its object's transform in the world. The world is drawn by
// sorting order (lower first); equal orders in creation order.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Changes.h"
#include "platform/core/Component.h"
#include "platform/render/Sprite.h"
#include "platform/render/Tintable.h"

namespace engine {

class SpriteRenderer : public Component, public Tintable {
  public:
    SpriteRenderer();
    explicit SpriteRenderer(std::shared_ptr<Sprite> sprite, int sortingOrder = 0);
    ~SpriteRenderer() override;

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> s) { Changes::set(sprite_, std::move(s)); }
    Color color() const { return color_; }
    void setColor(Color c) { Changes::set(color_, c); }
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { Changes::set(sortingOrder_, order); }
    bool flipX() const { return flipX_; }
    void setFlipX(bool f) { Changes::set(flipX_, f); }
    std::uint64_t sequence() const { return creationOrder(); }
    Color tint() const override { return color_; }
    void setTint(Color c) override { Changes::set(color_, c); }

  private:
    std::shared_ptr<Sprite> sprite_;
    Color color_ = Color::white();
    int sortingOrder_ = 0;
    bool flipX_ = false;
};

}  // namespace engine
