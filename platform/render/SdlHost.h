// The desktop window: SDL2 events in, the finished frame out.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Engine.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class SdlHost : public FrameHost {
public:
    // Opens a window (or an offscreen one when headless); throws engine::Error when
    // no display can be had.
    SdlHost(const std::string& title, int width, int height, bool headless);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    void pollEvents(Engine& engine) override;
    void present(Engine& engine) override;

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    bool headless() const { return headless_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool headless_ = false;
};

}  // namespace engine
