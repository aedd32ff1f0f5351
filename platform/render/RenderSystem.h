// Draws the world: the main camera's background, then every active sprite
// renderer by sorting order (lower first; equal orders in creation order). Add it
// before the UI system, which draws on top.
#pragma once

#include "platform/core/Engine.h"
#include "platform/render/Display.h"

namespace engine {

class RenderSystem : public EngineSystem {
  public:
    explicit RenderSystem(Display& display) : display_(display) {}
    void render(Engine& engine) override;
    Display& display() const { return display_; }

  private:
    Display& display_;
};

}  // namespace engine
