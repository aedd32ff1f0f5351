// Picture data a sprite is cut from: an SVG document, kept as text and rasterised
// at the size the screen needs (so art stays sharp at any scale), or a bitmap
// (PNG file, captured picture) uploaded once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/SdlHandles.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

struct Picture;

class Texture {
  public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // An SVG or PNG file (chosen by its content). Throws engine::Error when the file
    // cannot be read or decoded.
    static std::shared_ptr<Texture> load(const std::string& path);
    static std::shared_ptr<Texture> fromSvg(std::string svgText);
    static std::shared_ptr<Texture> fromPicture(const Picture& picture);

    // Rasterises an SVG document at exactly width x height pixels, in ARGB. Throws
    // engine::Error on a malformed document.
    static SurfaceHandle rasteriseSvg(const std::string& svgText, int width, int height);

    bool isVector() const { return !svg_.empty(); }
    // A vector picture made of smooth fills only (a gradient cover, say) may say in
    // its root element, as data-raster-scale="0.25", that a raster this much smaller
    // than the shown size looks the same scaled up: it costs that share of the memory
    // squared. 1 for every other picture.
    float rasterScale() const { return rasterScale_; }
    // The document's or bitmap's own size in pixels.
    int naturalWidth() const { return naturalWidth_; }
    int naturalHeight() const { return naturalHeight_; }

    // A texture on this renderer that shows the whole picture with at least about
    // width x height pixels. A vector picture keeps a few rasters: a size close to
    // one of them is drawn from it, scaled, so sizes that only pass through an
    // animation cost no new raster; a size that stays (drawn many times over) gets
    // its own exact raster, so a sprite at rest is copied pixel for pixel.
    // Nullptr when it cannot be made.
    SDL_Texture* textureFor(SDL_Renderer* renderer, int width, int height);
    // Size of the raster textureFor last handed out (0 before).
    int rasterWidth() const { return rasterWidth_; }
    int rasterHeight() const { return rasterHeight_; }
    // Rasters this texture holds now.
    std::size_t rasterCount() const { return rasters_.size(); }

    // How many times any vector picture has been rasterised in this process: a
    // debug counter the benchmarks read.
    static std::uint64_t rasterisations();

    // A frame is being drawn (the display calls it): rasters are told apart by the
    // frame that last drew from them.
    static void frameBegins();
    // The first rasterisation after this many frames that made none is a new screen
    // coming up (a level's end panel, the next scene): before it, every raster that
    // no frame drew from for kIdleFrames goes (the countdown's cover, the bursts of a
    // board at rest, the scene before), and the memory goes back to the system, so
    // pictures hold memory only while they are shown. One drawn again later is made
    // again at the size it rested at. Sizes that only pass by between two such
    // spells never wait on it.
    static constexpr std::uint64_t kQuietFrames = 240;
    static constexpr std::uint64_t kIdleFrames = 30;
    // Lets go of every raster that no frame drew from in the last frames frames; the
    // bytes let go.
    static std::size_t releaseUndrawn(std::uint64_t frames);

  private:
    Texture() = default;
    void release();
    SDL_Texture* vectorTextureFor(SDL_Renderer* renderer, int width, int height);
    // A raster width wide, of the picture's aspect; or, given a height, stretched to
    // exactly that shape.
    SDL_Texture* rasterise(SDL_Renderer* renderer, int width, int height = 0);

    struct Raster {
        TextureHandle texture;
        int width = 0;
        int height = 0;
        std::uint64_t lastUse = 0;
        std::uint64_t lastFrame = 0;  // the frame that last drew from it
        bool stretched = false;       // out of the picture's aspect: serves that shape only
    };
    // Lets go of the rasters no frame drew from since frame; the bytes let go.
    std::size_t releaseDrawnBefore(std::uint64_t frame);
    static std::size_t releaseUndrawn(std::uint64_t frames, const Texture* keep);
    // A size asked for lately and how often, to tell a resting size from one passing by.
    struct Asked {
        int width = 0;
        int height = 0;  // 0: the picture's aspect
        int times = 0;
    };

    std::string svg_;
    SurfaceHandle bitmap_;
    TextureHandle texture_;        // the bitmap's upload
    std::vector<Raster> rasters_;  // the vector picture's, at most a few, all on one renderer
    Asked asked_[4];
    std::uint64_t uses_ = 0;
    int lastWidth_ = 0;
    int naturalWidth_ = 0;
    int naturalHeight_ = 0;
    float rasterScale_ = 1.0f;
    int rasterWidth_ = 0;
    int rasterHeight_ = 0;
};

}  // namespace engine
