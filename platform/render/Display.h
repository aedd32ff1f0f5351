// The window and its renderer. The game is laid out for a portrait reference
// screen of 720 x 1280; the display fits that screen into the window with bars
// on the sides or at the top and bottom (letterboxing), so the board and the UI
// look the same on every phone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Math.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class DrawList;

// A rectangle in pixels or canvas units: x, y is the top-left corner unless said otherwise.
struct RectF {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    friend bool operator==(RectF a, RectF b) = default;
};

struct DisplayOptions {
    std::string title = "Fizzmarrow";
    int width = 450;
    int height = 800;
    // SDL's offscreen video driver and a software renderer: no display needed.
    bool headless = false;
};

class Display {
  public:
    static constexpr float kReferenceWidth = 720.0f;
    static constexpr float kReferenceHeight = 1280.0f;

    // Opens the window; throws engine::Error when no display can be had.
    explicit Display(const DisplayOptions& options);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // The display opened last that is still open, or nullptr.
    static Display* current();

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    bool headless() const { return headless_; }
    bool software() const { return software_; }
    // SDL's name of the renderer in use ("software", "opengl", ...).
    std::string rendererName() const;

    // The drawable size in pixels.
    int width() const;
    int height() const;
    void resize(int width, int height);

    // Where the reference screen lies in the window (pixels) and how many pixels one
    // reference unit is.
    RectF viewport() const;
    float scale() const;
    // Reference coordinates (720 x 1280, origin top left) to window pixels and back.
    Vec2 referenceToScreen(Vec2 reference) const;
    Vec2 screenToReference(Vec2 screen) const;

    // A number that tells renderers apart over the process's life: 0 for one that
    // is gone. Textures made on a renderer are freed with it, so cached ones
    // check this before they use or free theirs.
    static std::uint64_t serialOf(SDL_Renderer* renderer);

    // Clears the whole window to the bar colour and the viewport to background.
    void beginFrame(Color background);
    // Shows the frame drawn since beginFrame. A display that keeps its frames shows
    // nothing new when no pixel changed.
    void present();

    // Whether the display keeps its frames (see DrawList): a real window does, so a
    // frame draws again only where it differs from the one before; headless runs
    // draw every frame whole. Off when the renderer cannot draw into a texture.
    void setRetained(bool on);
    bool retained() const { return list_ != nullptr; }
    // The next kept frame is drawn whole (the window was exposed or reset).
    void invalidate();
    // Completes a kept frame onto the window's back buffer, as a reading of the
    // screen needs it; does nothing on a display that draws straight away.
    void settle();
    // The kept frames, or nullptr.
    DrawList* drawList() const { return list_.get(); }

  private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool headless_ = false;
    bool software_ = false;
    std::unique_ptr<DrawList> list_;
};

}  // namespace engine
