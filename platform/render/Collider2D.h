// 2D colliders for taps. Bounds are in world units and include the object's scale
// (a piece template of size 1 scaled by 0.38 has extents of 0.19). Rotation is
// not taken into account: the pieces never turn.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

struct Bounds {
    Vec3 center;
    Vec3 extents;  // half the size on each axis
    Vec3 size() const { return extents * 2.0f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
};

class Collider2D : public Component {
  public:
    Collider2D();
    ~Collider2D() override;

    virtual Bounds bounds() const = 0;
    virtual bool overlapPoint(Vec2 world) const = 0;

    // A local offset from the object's position (scaled with it).
    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 o) { offset_ = o; }

    // Which collider is on top under a point: the sorting order of the sprite
    // renderer on this object (or its first child with one); 0 without one.
    int sortingOrder() const;
    std::uint64_t sequence() const { return creationOrder(); }

  protected:
    Vec3 worldCenter() const;
    Vec3 worldScale() const;

  private:
    Vec2 offset_{};
};

class BoxCollider2D : public Collider2D {
  public:
    explicit BoxCollider2D(Vec2 size = {1.0f, 1.0f}) : size_(size) {}
    Vec2 size() const { return size_; }
    void setSize(Vec2 s) { size_ = s; }
    Bounds bounds() const override;
    bool overlapPoint(Vec2 world) const override;

  private:
    Vec2 size_;
};

class CircleCollider2D : public Collider2D {
  public:
    explicit CircleCollider2D(float radius = 0.5f) : radius_(radius) {}
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; }
    Bounds bounds() const override;
    bool overlapPoint(Vec2 world) const override;

  private:
    float radius_;
};

}  // namespace engine
