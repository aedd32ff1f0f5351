// Every picture the engine puts on a window goes through Draw. On a display that
// keeps its frames (Display::setRetained), a frame's calls are kept as a list
// instead of drawn at once; when the frame is done the list is held against the
// one before, and only the window rectangle where they differ is drawn again, into
// a picture of the whole window the display keeps (the window's own back buffer is
// undefined after a present). A small area that keeps changing (a pulsing button)
// is drawn over the copied picture straight on the window each frame. The menu then
// costs that button's rectangle and one copy of the window a frame, not every layer
// of the screen; a frame that changed no pixel presents nothing at all.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Display;

struct Draw {
    // The clip of the calls that follow (nullptr: the whole target).
    static void setClip(SDL_Renderer* renderer, const SDL_Rect* clip);
    // Part src of texture (nullptr: all of it) into dst, tinted and faded by mod.
    static void copy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst,
                     SDL_Color mod);
    // As copy, turned by angle degrees clockwise about center (from dst's corner) and flipped.
    static void copyEx(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst,
                       SDL_Color mod, double angle, SDL_FPoint center, SDL_RendererFlip flip);
    // Triangles, textured or (texture nullptr) in their vertices' colours.
    static void triangles(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices, int count);
    // Rectangles in one colour.
    static void fill(SDL_Renderer* renderer, const SDL_FRect* rects, int count, SDL_Color color, SDL_BlendMode blend);
    // The whole target in one opaque colour, whatever the clip.
    static void clear(SDL_Renderer* renderer, SDL_Color color);
    // Destroys a texture once the frame being kept no longer needs it.
    static void destroy(SDL_Renderer* renderer, SDL_Texture* texture);
    // Marks a texture as new, so a kept frame never takes it for a gone one that had its address.
    static void name(SDL_Texture* texture);
};

// One display's kept frames: the list of the frame being drawn, the list of the
// frame before, and the picture they made.
class DrawList {
  public:
    // One kept call.
    struct Call {
        enum Kind : std::uint8_t { kCopy, kCopyEx, kTriangles, kFill, kClear };
        Kind kind = kCopy;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        bool hasSrc = false;
        bool clipped = false;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        SDL_Color color{};
        SDL_Texture* texture = nullptr;
        std::uint64_t textureId = 0;  // tells a new texture from a gone one at the same address
        SDL_Rect src{};
        SDL_FRect dst{};  // fills: the rectangle
        double angle = 0.0;
        SDL_FPoint center{};
        SDL_Rect clip{};
        int first = 0;  // triangles: where their vertices start, and how many
        int count = 0;
        SDL_Rect bounds{};  // the window pixels it may touch, within its clip
    };

    explicit DrawList(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~DrawList();
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    // A new frame's calls are kept from here on.
    void begin();
    bool recording() const { return recording_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // Draws what differs from the frame before and puts the whole frame on the
    // window's back buffer, ready to present or to read. Returns whether any pixel
    // changed (always after invalidate, a new window size or a lost picture); when
    // none did, the back buffer is left as it is and the window keeps its picture.
    bool finish();
    // Whether a frame changed pixels since the last present asked, and forgets it.
    bool takeUnshown() { return std::exchange(unshown_, false); }
    // The next frame is drawn whole (the window was exposed, resized or reset).
    void invalidate() { whole_ = true; }
    // A texture may go only once no kept call refers to it any more.
    void release(SDL_Texture* texture);
    // The window rectangle the last finish drew again (empty when none), and how many
    // calls it drew there.
    SDL_Rect lastDirty() const { return lastDirty_; }
    std::size_t lastDrawn() const { return lastDrawn_; }

  private:
    friend struct Draw;
    void add(Call call, const SDL_Vertex* vertices = nullptr, int count = 0, bool clipped = true);
    // Draws the calls [from, to) that touch area, within it.
    void replay(const std::vector<Call>& calls, const std::vector<SDL_Vertex>& vertices, const SDL_Rect& area,
                std::size_t from = 0, std::size_t to = SIZE_MAX);
    // What differs, drawn again on the window's own pixels.
    void drawOnWindow(const SDL_Rect& dirty, std::size_t head, int w, int h);
    void freeReleased();

    SDL_Renderer* renderer_;
    SDL_Texture* picture_ = nullptr;
    int pictureW_ = 0;
    int pictureH_ = 0;
    bool recording_ = false;
    bool whole_ = true;
    bool unshown_ = false;
    SDL_Rect clip_{};
    bool clipped_ = false;
    std::vector<Call> calls_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<Call> before_;
    std::vector<SDL_Vertex> verticesBefore_;
    std::vector<SDL_Texture*> released_;
    SDL_Rect lastDirty_{};
    SDL_Rect moving_{};  // the small area that changed lately: where the kept picture may be stale
    std::size_t lastDrawn_ = 0;
    // On the window's own pixels: what the frame's first underCount_ calls drew in
    // underRect_, kept while those calls stay the
    // same, so a small area that keeps changing over still layers (a pulsing button
    // over the menu's art) is put back with one copy instead of drawn from each layer.
    std::vector<std::uint32_t> under_;
    SDL_Rect underRect_{};
    std::size_t underCount_ = 0;
};

}  // namespace engine
