/*
 * Keeps each canvas in a shared registry from construction to destruction, and finds an object's
 * canvas by walking up its parents, the object itself included.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Registry.h"

namespace engine {

Canvas::Canvas() : sequence_(Registry<Canvas>::nextSequence()) {
    Registry<Canvas>::add(this);
    disableUpdate();
}

Canvas::~Canvas() { Registry<Canvas>::remove(this); }

Canvas* Canvas::of(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent()) {
        if (auto* c = o->getComponent<Canvas>()) return c;
    }
    return nullptr;
}

}  // namespace engine
