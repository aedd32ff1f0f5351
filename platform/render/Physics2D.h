// Point tests against the 2D colliders of the running engine.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Collider2D.h"

namespace engine {

class Engine;
class SceneObject;

class Physics2D {
  public:
    // The top-most collider (highest sorting order; among equals the one made last)
    // of an active object under the world point, or nullptr.
    static Collider2D* overlapPoint(Engine& engine, Vec2 world);
    static Collider2D* overlapPoint(Vec2 world);
    // The object of that collider, or nullptr.
    static SceneObject* objectAt(Vec2 world);
};

}  // namespace engine
