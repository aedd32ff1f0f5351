// Draws a sprite at its object's transform in the world, within its clip
// rectangle if it has one. The world is drawn by sorting order (lower first);
// equal orders in creation order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/core/Changes.h"
#include "platform/core/Component.h"
#include "platform/render/Display.h"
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
    // Draws only what falls inside this world rectangle (lower-left corner, y up),
    // for things that pass through a frame and must not show outside it.
    void setClip(const RectF& world) { Changes::set(clip_, std::optional<RectF>(world)); }
    void clearClip() { Changes::set(clip_, std::optional<RectF>()); }
    const std::optional<RectF>& clip() const { return clip_; }

  private:
    std::shared_ptr<Sprite> sprite_;
    Color color_ = Color::white();
    int sortingOrder_ = 0;
    bool flipX_ = false;
    std::optional<RectF> clip_;
};

}  // namespace engine
