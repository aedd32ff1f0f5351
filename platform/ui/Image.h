// A UI image: a sprite (or a plain colour without one) drawn into its rectangle,
// whole, nine-sliced by the sprite's border, or partly filled: horizontal,
// vertical or radial (a clock sweep), by a fill amount 0..1.
#pragma once

#include <memory>

#include "platform/core/Changes.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
  public:
    enum class Type { kSimple, kSliced, kFilled };
    enum class FillMethod { kHorizontal, kVertical, kRadial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial: where the sweep starts: 0 bottom, 1 right, 2 top, 3 left.
    Image() = default;
    explicit Image(std::shared_ptr<Sprite> sprite) : sprite_(std::move(sprite)) {}

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> s) { Changes::set(sprite_, std::move(s)); }
    Type type() const { return type_; }
    void setType(Type t) { Changes::set(type_, t); }
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod m) { Changes::set(fillMethod_, m); }
    int fillOrigin() const { return fillOrigin_; }
    void setFillOrigin(int o) { Changes::set(fillOrigin_, o); }
    bool fillClockwise() const { return fillClockwise_; }
    void setFillClockwise(bool c) { Changes::set(fillClockwise_, c); }
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f) { Changes::set(fillAmount_, f < 0 ? 0 : (f > 1 ? 1 : f)); }
    // Keeps the sprite's proportions inside the rectangle.
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool p) { Changes::set(preserveAspect_, p); }
    // Canvas units per sprite pixel for the slices of a sliced image.
    float sliceScale() const { return sliceScale_; }
    void setSliceScale(float s) { Changes::set(sliceScale_, s); }

    void draw(const UiDrawContext& context, RectF rect) override;

  private:
    void drawSliced(const UiDrawContext& context, RectF rect, Color color);
    void drawRadial(const UiDrawContext& context, RectF rect, Color color);
    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::kSimple;
    FillMethod fillMethod_ = FillMethod::kHorizontal;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    float fillAmount_ = 1.0f;
    bool preserveAspect_ = false;
    float sliceScale_ = 1.0f;
};

}  // namespace engine
