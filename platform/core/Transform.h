// Position, rotation (about the screen's z axis, in degrees) and scale of a scene
// object, relative to its parent.
#pragma once

#include "platform/core/Changes.h"
#include "platform/core/Math.h"

namespace engine {

class SceneObject;

class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { Changes::set(localPosition_, p); }
    float localRotation() const { return localRotation_; }
    void setLocalRotation(float degrees) { Changes::set(localRotation_, degrees); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { Changes::set(localScale_, s); }

    // World space, through every parent.
    Vec3 position() const;
    void setPosition(Vec3 world);
    float rotation() const;
    Vec3 lossyScale() const;

    // A point given relative to this transform, in world space.
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    SceneObject& sceneObject() const { return owner_; }

  private:
    SceneObject& owner_;
    Vec3 localPosition_{};
    float localRotation_ = 0.0f;
    Vec3 localScale_{1.0f, 1.0f, 1.0f};
};

}  // namespace engine
