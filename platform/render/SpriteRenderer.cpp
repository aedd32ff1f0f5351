/*
 * Registers each renderer on construction and unregisters it on destruction, so its pointer does
 * not outlive it in the registry.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/render/Registry.h"

namespace engine {

SpriteRenderer::SpriteRenderer() {
    Registry<SpriteRenderer>::add(this);
    disableUpdate();
}

// Delegating leaves registration to one place.
SpriteRenderer::SpriteRenderer(std::shared_ptr<Sprite> sprite, int sortingOrder) : SpriteRenderer() {
    sprite_ = std::move(sprite);
    sortingOrder_ = sortingOrder;
}

SpriteRenderer::~SpriteRenderer() { Registry<SpriteRenderer>::remove(this); }

}  // namespace engine
