#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/base/Error.h"
#include "platform/render/Display.h"
#include "platform/render/Picture.h"

namespace engine {

namespace {

// The value of the root element's attribute name, as written; nullopt without one.
std::optional<std::string> rootAttribute(const std::string& text, std::string_view name) {
    const std::size_t root = text.find("<svg");
    const std::size_t end = root == std::string::npos ? root : text.find('>', root);
    if (end == std::string::npos) return std::nullopt;
    const std::string_view tag(text.data() + root, end - root);
    auto space = [&](std::size_t i) { return std::isspace(static_cast<unsigned char>(tag[i])) != 0; };
    for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        if (!space(at - 1)) continue;  // the tail of another name (stroke-width)
        std::size_t i = at + name.size();
        while (i < tag.size() && space(i)) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && space(i)) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
        const std::size_t close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        return std::string(tag.substr(i + 1, close - i - 1));
    }
    return std::nullopt;
}

// The SVG's own size. Where the root element states it in whole pixels, that is what
// the rasteriser makes of it; any other document is rasterised at its own size to
// learn it (nanosvg in SDL_image reports it when asked for size 0), which for a
// full-screen picture costs a few megabytes and milliseconds.
void svgSize(const std::string& text, int& w, int& h) {
    auto whole = [](std::optional<std::string> value, int& out) {
        if (!value) return false;
        if (value->ends_with("px")) value->resize(value->size() - 2);
        char* rest = nullptr;
        const long n = std::strtol(value->c_str(), &rest, 10);
        if (rest == value->c_str() || *rest != '\0' || n <= 0 || n > (1 << 15)) return false;
        out = static_cast<int>(n);
        return true;
    };
    if (whole(rootAttribute(text, "width"), w) && whole(rootAttribute(text, "height"), h)) return;
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SurfaceHandle s(IMG_LoadSizedSVG_RW(rw, 0, 0));
    SDL_RWclose(rw);
    if (!s) throw Error(std::string("cannot read SVG: ") + IMG_GetError());
    w = s->w;
    h = s->h;
}

// The part of the document a raster shows, in its own units: its view box.
struct ViewBox {
    double x = 0, y = 0, width = 0, height = 0;
};

ViewBox viewBoxOf(const std::string& text, int naturalWidth, int naturalHeight) {
    ViewBox box{0, 0, static_cast<double>(naturalWidth), static_cast<double>(naturalHeight)};
    const std::optional<std::string> value = rootAttribute(text, "viewBox");
    if (!value) return box;
    double n[4] = {};
    const char* at = value->c_str();
    for (double& v : n) {
        while (*at == ' ' || *at == ',' || *at == '\t' || *at == '\n' || *at == '\r') ++at;
        char* rest = nullptr;
        v = std::strtod(at, &rest);
        if (rest == at) return box;
        at = rest;
    }
    if (!(n[2] > 0) || !(n[3] > 0)) return box;
    return {n[0], n[1], n[2], n[3]};
}

// The document with its root element saying it is exactly width x height pixels
// showing box, stretched onto them without keeping the aspect. The rasteriser then
// draws that part in that shape itself: a stretched picture sharper than a raster of
// its own aspect squeezed and no larger than what is shown, or one band of a raster.
std::string documentShowing(const std::string& text, int width, int height, const ViewBox& box) {
    const std::size_t root = text.find("<svg");
    const std::size_t end = root == std::string::npos ? root : text.find('>', root);
    if (end == std::string::npos) return text;
    char view[128];
    std::snprintf(view, sizeof view, "%.9g %.9g %.9g %.9g", box.x, box.y, box.width, box.height);
    std::string tag = "<svg viewBox=\"" + std::string(view) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
                      std::to_string(height) + "\" preserveAspectRatio=\"none\"";
    // The root's other attributes as they are; these four are said above.
    const std::string_view old(text.data() + root + 4, end - root - 4);
    std::size_t i = 0;
    while (i < old.size()) {
        const std::size_t start = i;
        while (i < old.size() && old[i] != '"' && old[i] != '\'') ++i;
        if (i >= old.size()) {
            tag.append(old.substr(start));
            break;
        }
        const std::size_t close = old.find(old[i], i + 1);
        if (close == std::string_view::npos) return text;
        std::string_view attribute = old.substr(start, close + 1 - start);
        i = close + 1;
        std::string_view name = attribute.substr(0, attribute.find('='));
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
        if (name == "width" || name == "height" || name == "preserveAspectRatio" || name == "viewBox") continue;
        tag.append(attribute);
    }
    return text.substr(0, root) + tag + text.substr(end);
}

SurfaceHandle rasteriseDocument(const std::string& document, int width, int height) {
    SDL_RWops* rw = SDL_RWFromConstMem(document.data(), static_cast<int>(document.size()));
    SurfaceHandle s(IMG_LoadSizedSVG_RW(rw, width, height));
    SDL_RWclose(rw);
    if (!s) throw Error(std::string("cannot rasterise SVG: ") + IMG_GetError());
    return s;
}

// Rasterises the document at width x height; stretched, by the document itself
// (above), where that shape is not its own aspect.
SurfaceHandle rasteriseShaped(const std::string& text, int width, int height, bool stretched, int naturalWidth,
                              int naturalHeight) {
    SurfaceHandle s =
        stretched
            ? rasteriseDocument(documentShowing(text, width, height, viewBoxOf(text, naturalWidth, naturalHeight)),
                                width, height)
            : rasteriseDocument(text, width, height);
    if (s->w == width && s->h == height) return s;
    // The rasteriser rounds the document's aspect its own way; stretch onto the
    // asked size (a pixel at most).
    SurfaceHandle out(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_NONE);
    SDL_BlitScaled(s.get(), nullptr, out.get(), nullptr);
    return out;
}

// Rasters from this many bytes up are made band by band straight into their
// texture: a whole raster beside its upload would briefly hold the picture twice
// (2.5 MB for a full-screen card, at the moment a screen comes up).
constexpr std::size_t kBandedFrom = 512 * 1024;
constexpr int kBandRows = 128;

// The document rasterised at width x height (stretched or not, as above) into a new
// texture on renderer, kBandRows rows at a time. Empty when a band cannot be made.
TextureHandle rasteriseInBands(SDL_Renderer* renderer, const std::string& text, int width, int height, int naturalWidth,
                               int naturalHeight) {
    SDL_RendererInfo info{};
    const bool software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Streaming on the software renderer, as every other picture there (see
    // textureFromSurface); elsewhere a streaming texture would keep a second copy.
    TextureHandle texture(
        renderer, SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                    software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width, height));
    if (!texture) return texture;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    const ViewBox box = viewBoxOf(text, naturalWidth, naturalHeight);
    for (int y = 0; y < height; y += kBandRows) {
        const int rows = std::min(kBandRows, height - y);
        const ViewBox band{box.x, box.y + box.height * y / height, box.width, box.height * rows / height};
        SurfaceHandle s = rasteriseDocument(documentShowing(text, width, rows, band), width, rows);
        if (s->w != width || s->h != rows) return {};
        const SDL_Rect at{0, y, width, rows};
        if (software) {
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(texture.get(), &at, &pixels, &pitch) != 0) return {};
            const int converted = SDL_ConvertPixels(width, rows, s->format->format, s->pixels, s->pitch,
                                                    SDL_PIXELFORMAT_ARGB8888, pixels, pitch);
            SDL_UnlockTexture(texture.get());
            if (converted != 0) return {};
        } else {
            SurfaceHandle argb(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
            if (!argb || SDL_UpdateTexture(texture.get(), &at, argb->pixels, argb->pitch) != 0) return {};
        }
    }
    return texture;
}

// The texture a raster is copied into, made before the rasteriser's picture: the
// picture, freed as soon as it is copied, is then the last thing the heap took and
// its memory goes back instead of staying as a hole under the texture. Only on the
// software renderer, whose textures are plain memory kept streaming in ARGB (see
// textureFromSurface); empty elsewhere.
TextureHandle uploadTarget(SDL_Renderer* renderer, int w, int h) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0) return {};
    return TextureHandle(renderer,
                         SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h));
}

// Copies surface into texture (of its size), blended; false, texture emptied, when it cannot.
bool upload(TextureHandle& texture, SDL_Surface* surface) {
    if (!texture) return false;
    int w = 0, h = 0;
    void* pixels = nullptr;
    int pitch = 0;
    bool done = SDL_QueryTexture(texture.get(), nullptr, nullptr, &w, &h) == 0 && w == surface->w && h == surface->h &&
                SDL_LockTexture(texture.get(), nullptr, &pixels, &pitch) == 0;
    if (done) {
        done = SDL_ConvertPixels(w, h, surface->format->format, surface->pixels, surface->pitch,
                                 SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
        SDL_UnlockTexture(texture.get());
    }
    done = done && SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND) == 0;
    if (!done) texture.reset();
    return done;
}

// The root element's data-raster-scale, within (0, 1]; 1 when it is missing or
// malformed.
float declaredRasterScale(const std::string& text) {
    const std::optional<std::string> value = rootAttribute(text, "data-raster-scale");
    if (!value) return 1.0f;
    char* rest = nullptr;
    const float scale = std::strtof(value->c_str(), &rest);
    if (rest == value->c_str() || *rest != '\0' || !(scale > 0.0f) || scale > 1.0f) return 1.0f;
    return scale;
}

}  // namespace

namespace {
std::uint64_t gRasterisations = 0;
// The frames drawn so far, the one that last rasterised, and the vector pictures
// holding rasters (all on the one thread that draws).
std::uint64_t gFrame = 0;
std::uint64_t gLastRasterised = 0;
// Never destroyed: a picture held by a static (a level's goal candies) is destroyed
// at exit after every function's static, and leaves this list then.
std::vector<Texture*>& holders() {
    static auto* all = new std::vector<Texture*>;
    return *all;
}
// A raster serves sizes from this much smaller to this much larger than itself.
constexpr float kSmallestShare = 0.6f;
constexpr float kLargestShare = 1.15f;
// A raster at the picture's own size or more serves sizes passing by up to this
// much larger than itself, scaled up (an effect growing as it fades looks the same).
constexpr float kUpscaled = 2.5f;
// Rasters kept per picture, and how often a size is asked for before it counts as
// resting and gets an exact raster.
constexpr std::size_t kRastersKept = 6;
constexpr int kTimesToRest = 8;
// A size within this ratio of the one asked for just before is taken as moving; its
// raster is made this much larger (growing) or smaller (shrinking) than asked, within
// the share above, so it serves as far along as it can.
constexpr float kMoving = 1.2f;
constexpr float kGrowingRoom = 1.6f;
constexpr float kShrinkingRoom = 0.9f;
// Drawn this much wider than tall, or taller than wide, than the picture's own
// aspect, a picture counts as stretched (a card drawn as a bar).
constexpr float kStretched = 1.1f;
}  // namespace

std::uint64_t Texture::rasterisations() { return gRasterisations; }

Texture::~Texture() {
    if (!rasters_.empty()) std::erase(holders(), this);
}

void Texture::frameBegins() { ++gFrame; }

std::size_t Texture::releaseUndrawn(std::uint64_t frames) { return releaseUndrawn(frames, nullptr); }

std::size_t Texture::releaseUndrawn(std::uint64_t frames, const Texture* keep) {
    if (gFrame < frames) return 0;
    std::size_t bytes = 0;
    std::erase_if(holders(), [&](Texture* t) {
        if (t == keep) return false;
        bytes += t->releaseDrawnBefore(gFrame - frames);
        return t->rasters_.empty();
    });
#ifdef __GLIBC__
    // The allocator keeps what was freed inside its heap, resident, and the next
    // screen's pictures need not fit in those holes: give the pages back.
    if (bytes > 0) malloc_trim(0);
#endif
    return bytes;
}

std::size_t Texture::releaseDrawnBefore(std::uint64_t frame) {
    std::size_t bytes = 0;
    std::erase_if(rasters_, [&](const Raster& r) {
        if (r.lastFrame >= frame) return false;
        bytes += static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height) * 4;
        return true;
    });
    if (rasters_.empty()) rasterWidth_ = rasterHeight_ = 0;
    return bytes;
}

void Texture::release() {
    texture_.reset();
    if (!rasters_.empty()) std::erase(holders(), this);
    rasters_.clear();
    for (Asked& a : asked_) a = Asked{};
    rasterWidth_ = rasterHeight_ = 0;
}

std::shared_ptr<Texture> Texture::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("cannot open picture " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    if (bytes.find("<svg") != std::string::npos) return fromSvg(std::move(bytes));
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SurfaceHandle s(IMG_Load_RW(rw, 1));
    if (!s) throw Error("cannot decode picture " + path + ": " + IMG_GetError());
    SurfaceHandle argb(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) throw Error("cannot convert picture " + path);
    auto t = std::shared_ptr<Texture>(new Texture());
    t->naturalWidth_ = argb->w;
    t->naturalHeight_ = argb->h;
    t->bitmap_ = std::move(argb);
    return t;
}

std::shared_ptr<Texture> Texture::fromSvg(std::string svgText) {
    auto t = std::shared_ptr<Texture>(new Texture());
    svgSize(svgText, t->naturalWidth_, t->naturalHeight_);
    t->rasterScale_ = declaredRasterScale(svgText);
    t->svg_ = std::move(svgText);
    return t;
}

std::shared_ptr<Texture> Texture::fromPicture(const Picture& picture) {
    SurfaceHandle s(SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) throw Error("cannot make a surface for a picture");
    for (int y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
            row[x] = 0xff000000u | (Uint32(p[0]) << 16) | (Uint32(p[1]) << 8) | Uint32(p[2]);
        }
    }
    auto t = std::shared_ptr<Texture>(new Texture());
    t->naturalWidth_ = s->w;
    t->naturalHeight_ = s->h;
    t->bitmap_ = std::move(s);
    return t;
}

SurfaceHandle Texture::rasteriseSvg(const std::string& svgText, int width, int height) {
    int naturalWidth = 0, naturalHeight = 0;
    svgSize(svgText, naturalWidth, naturalHeight);
    // More than a pixel off the document's aspect either way: a stretched shape.
    const double wide = static_cast<double>(height) * naturalWidth / naturalHeight;
    const double tall = static_cast<double>(width) * naturalHeight / naturalWidth;
    const bool stretched = std::fabs(wide - width) > 1.0 && std::fabs(tall - height) > 1.0;
    return rasteriseShaped(svgText, width, height, stretched, naturalWidth, naturalHeight);
}

SDL_Texture* Texture::textureFor(SDL_Renderer* renderer, int width, int height) {
    // What was made on another renderer (or on one gone since) is of no use here.
    const TextureHandle* held = texture_ ? &texture_ : rasters_.empty() ? nullptr : &rasters_.front().texture;
    if (held && !held->liveOn(renderer)) release();
    if (!isVector()) {
        if (!texture_ && bitmap_) {
            texture_ = TextureHandle::fromSurface(renderer, bitmap_.get());
            rasterWidth_ = naturalWidth_;
            rasterHeight_ = naturalHeight_;
        }
        return texture_.get();
    }
    return vectorTextureFor(renderer, width, height);
}

SDL_Texture* Texture::vectorTextureFor(SDL_Renderer* renderer, int width, int height) {
    // Keep the document's aspect; the longer side decides. A smooth picture's
    // rasters are all that much smaller than shown.
    const float kx = std::clamp(static_cast<float>(width) / static_cast<float>(naturalWidth_), 0.01f, 16.0f);
    const float ky = std::clamp(static_cast<float>(height) / static_cast<float>(naturalHeight_), 0.01f, 16.0f);
    const float want = rasterScale_ * std::max(kx, ky);
    // The exact size shown, so a sprite at rest is copied pixel for pixel (sharpest,
    // and the software renderer's fastest path).
    const int w = std::max(2, static_cast<int>(std::lround(naturalWidth_ * want)));
    // A stretched picture's own shape, for the raster it gets once it rests there
    // (the aspect's raster would be that much larger than what is shown).
    const bool stretched = std::max(kx, ky) > std::min(kx, ky) * kStretched;
    const int stretchedWidth = std::max(2, static_cast<int>(std::lround(naturalWidth_ * rasterScale_ * kx)));
    const int stretchedHeight =
        stretched ? std::max(2, static_cast<int>(std::lround(naturalHeight_ * rasterScale_ * ky))) : 0;
    ++uses_;
    // How often this size was asked for lately.
    Asked* seen = nullptr;
    for (Asked& a : asked_) {
        if (a.width == w && a.height == stretchedHeight) seen = &a;
    }
    if (!seen) {
        seen = &asked_[0];
        for (Asked& a : asked_) {
            if (a.times < seen->times) seen = &a;
        }
        *seen = Asked{w, stretchedHeight, 0};
    }
    if (seen->times < kTimesToRest) ++seen->times;
    for (Asked& a : asked_) {
        if (&a != seen && a.times > 0) --a.times;  // sizes not asked for fade out
    }
    const bool resting = seen->times >= kTimesToRest;
    // A size a little off the one before is an animation under way.
    const int previous = lastWidth_;
    lastWidth_ = w;
    const float step = previous > 0 ? static_cast<float>(w) / static_cast<float>(previous) : 0.0f;
    const bool growing = !resting && step > 1.0f && step <= kMoving;
    const bool shrinking = !resting && step < 1.0f && step >= 1.0f / kMoving;
    auto handOut = [&](Raster& r) {
        r.lastUse = uses_;
        r.lastFrame = gFrame;
        rasterWidth_ = r.width;
        rasterHeight_ = r.height;
        return r.texture.get();
    };
    Raster* best = nullptr;
    if (stretched) {
        for (Raster& r : rasters_) {
            if (r.stretched && r.width == stretchedWidth && r.height == stretchedHeight) best = &r;
        }
        // At rest in that shape, or with nothing to draw from: a raster of that shape.
        if (!best && (resting || rasters_.empty()) && rasterise(renderer, stretchedWidth, stretchedHeight)) {
            best = &rasters_.back();
            const Raster* kept = best;
            std::erase_if(rasters_, [&](const Raster& r) {
                return &r != kept && r.lastUse + static_cast<std::uint64_t>(kTimesToRest) < uses_;
            });
            best = &rasters_.back();
        }
        if (best) return handOut(*best);
    }
    // The raster to draw from: the exact one, else the nearest that may be scaled.
    float bestDistance = 0.0f;
    for (Raster& r : rasters_) {
        if (r.stretched) continue;  // serves its own shape only
        const float have = static_cast<float>(r.width) / static_cast<float>(naturalWidth_);
        if (r.width == w) {
            best = &r;
            break;
        }
        // One at the picture's own size or more also serves larger sizes passing by.
        const bool servesLarger = !resting && r.width >= naturalWidth_ && want <= have * kUpscaled;
        if ((want > have * kLargestShare && !servesLarger) || want < have * kSmallestShare) continue;
        const float distance = std::fabs(std::log(want / have));
        if (!best || distance < bestDistance) {
            best = &r;
            bestDistance = distance;
        }
    }
    if (!best || (best->width != w && resting)) {
        // An animation under way gets a raster with room in the way it goes, which
        // serves the next frames too. Any other size is made exact.
        int made = w;
        if (growing) made = static_cast<int>(std::lround(w * kGrowingRoom));
        if (shrinking) made = static_cast<int>(std::lround(w * kShrinkingRoom));
        // A size growing by is rasterised at most at the picture's own size, which
        // serves the larger ones passing by (see above): the largest frames of an
        // effect cost no raster many times the art's.
        if (growing && static_cast<float>(w) <= static_cast<float>(naturalWidth_) * kUpscaled)
            made = std::min(made, naturalWidth_);
        if (rasterise(renderer, std::max(2, made))) {
            best = &rasters_.back();
            if (resting) {
                // An animation that ended leaves its rasters behind: those not drawn
                // from while this size came to rest go.
                const Raster* kept = best;
                std::erase_if(rasters_, [&](const Raster& r) {
                    return &r != kept && r.lastUse + static_cast<std::uint64_t>(kTimesToRest) < uses_;
                });
                best = &rasters_.back();
            }
        } else if (!best) {
            return nullptr;
        }
    }
    return handOut(*best);
}

SDL_Texture* Texture::rasterise(SDL_Renderer* renderer, int w, int height) {
    // (Not this picture's own: the caller may hold one of them.)
    if (gFrame - gLastRasterised >= kQuietFrames) releaseUndrawn(kIdleFrames, this);
    gLastRasterised = gFrame;
    const bool stretched = height > 0;
    const int h =
        stretched ? height
                  : std::max(2, static_cast<int>(std::lround(static_cast<float>(w) * naturalHeight_ / naturalWidth_)));
    TextureHandle texture;
    try {
        if (static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 >= kBandedFrom) {
            texture = rasteriseInBands(renderer, svg_, w, h, naturalWidth_, naturalHeight_);
        }
        if (!texture) {
            texture = uploadTarget(renderer, w, h);
            SurfaceHandle surface = rasteriseShaped(svg_, w, h, stretched, naturalWidth_, naturalHeight_);
            if (!upload(texture, surface.get())) texture = TextureHandle::fromSurface(renderer, surface.get());
        }
    } catch (const Error&) {
        return nullptr;
    }
    ++gRasterisations;
    if (!texture) return nullptr;
    if (rasters_.size() >= kRastersKept) {
        // The one drawn from longest ago makes room.
        auto oldest = std::min_element(rasters_.begin(), rasters_.end(),
                                       [](const Raster& a, const Raster& b) { return a.lastUse < b.lastUse; });
        rasters_.erase(oldest);
    }
    if (rasters_.empty()) holders().push_back(this);
    rasters_.push_back(Raster{std::move(texture), w, h, uses_, gFrame, stretched});
    return rasters_.back().texture.get();
}

}  // namespace engine
