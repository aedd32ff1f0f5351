#include "platform/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/render/ScaledCopy.h"

namespace engine {

namespace {

// The list that keeps the calls of the frame being drawn, if any (one at a time).
DrawList* gRecording = nullptr;

bool operator==(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool operator==(const SDL_FRect& a, const SDL_FRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool operator==(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool sameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.color == b.color &&
           a.tex_coord.x == b.tex_coord.x && a.tex_coord.y == b.tex_coord.y;
}

bool empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return !empty(outer) && inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The area that keeps changing is drawn straight on the window each frame while it
// is at most this share of the window; a larger one goes into the kept picture.
constexpr long kMovingShare = 6;

// An empty rectangle adds nothing, so a dirty area can start out as {} and a call that was clipped
// away does not stretch it.
SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    if (empty(a)) return b;
    if (empty(b)) return a;
    SDL_Rect out;
    SDL_UnionRect(&a, &b, &out);
    return out;
}

SDL_Rect meet(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{};
    if (!SDL_IntersectRect(&a, &b, &out)) return {};
    return out;
}

// Whole pixels around a span of window coordinates, with one to spare for a
// filtered edge.
SDL_Rect around(float x0, float y0, float x1, float y1) {
    // The span 10.2 to 20.5 across and 5 to 9 down gives {9, 4, 13, 6}: rounded outwards, then one
    // pixel more on each side.
    const int l = static_cast<int>(std::floor(x0)) - 1, t = static_cast<int>(std::floor(y0)) - 1;
    const int r = static_cast<int>(std::ceil(x1)) + 1, b = static_cast<int>(std::ceil(y1)) + 1;
    return {l, t, r - l, b - t};
}

std::uint64_t idOf(SDL_Texture* texture) {
    return texture ? reinterpret_cast<std::uintptr_t>(SDL_GetTextureUserData(texture)) : 0;
}

// Compares everything that decides a call's pixels. The vertices are compared by value through
// each frame's own array, because the same triangles may start at a different index once earlier
// calls have changed.
bool same(const DrawList::Call& a, const DrawList::Call& b, const std::vector<SDL_Vertex>& va,
          const std::vector<SDL_Vertex>& vb) {
    // A textureId of 0 marks a texture that was never given a name: such a call counts as changed
    // in every frame. The id also tells a new texture from a freed one that had the same address.
    if (a.kind != b.kind || a.blend != b.blend || a.hasSrc != b.hasSrc || a.clipped != b.clipped || a.flip != b.flip ||
        !(a.color == b.color) || a.texture != b.texture || a.textureId != b.textureId || a.textureId == 0 ||
        !(a.dst == b.dst) || a.angle != b.angle || a.center.x != b.center.x || a.center.y != b.center.y ||
        a.count != b.count || !(a.bounds == b.bounds)) {
        return false;
    }
    if (a.hasSrc && !(a.src == b.src)) return false;
    if (a.clipped && !(a.clip == b.clip)) return false;
    for (int i = 0; i < a.count; ++i) {
        if (!sameVertex(va[static_cast<std::size_t>(a.first + i)], vb[static_cast<std::size_t>(b.first + i)]))
            return false;
    }
    return true;
}

void execute(SDL_Renderer* renderer, const DrawList::Call& c, const SDL_Vertex* vertices, int width, int height) {
    switch (c.kind) {
        case DrawList::Call::kCopy:
        case DrawList::Call::kCopyEx:
            // SDL keeps the tint on the texture, not on the call, so it is set anew before each
            // copy; otherwise the tint of an earlier copy would show.
            SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
            SDL_SetTextureAlphaMod(c.texture, c.color.a);
            if (c.kind == DrawList::Call::kCopy) {
                // A true result means the copy has been done; otherwise SDL does it.
                if (softwareScaledCopy(renderer, c.texture, c.hasSrc ? &c.src : nullptr, c.dst, c.color)) break;
                SDL_RenderCopyF(renderer, c.texture, c.hasSrc ? &c.src : nullptr, &c.dst);
            } else {
                SDL_RenderCopyExF(renderer, c.texture, c.hasSrc ? &c.src : nullptr, &c.dst, c.angle, &c.center, c.flip);
            }
            break;
        case DrawList::Call::kTriangles:
            if (c.texture) {
                // The vertices carry their own colours, so a tint left by an earlier copy of this
                // texture must be undone first.
                SDL_SetTextureColorMod(c.texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(c.texture, 255);
            }
            SDL_RenderGeometry(renderer, c.texture, vertices, c.count, nullptr, 0);
            break;
        case DrawList::Call::kFill:
        case DrawList::Call::kClear: {
            // A clear within a clip is a fill of the whole target that overwrites.
            const SDL_FRect whole{0, 0, static_cast<float>(width), static_cast<float>(height)};
            SDL_SetRenderDrawBlendMode(renderer, c.kind == DrawList::Call::kClear ? SDL_BLENDMODE_NONE : c.blend);
            SDL_SetRenderDrawColor(renderer, c.color.r, c.color.g, c.color.b, c.color.a);
            SDL_RenderFillRectF(renderer, c.kind == DrawList::Call::kClear ? &whole : &c.dst);
            // Blending is the mode that Display sets on its renderer at the start, so it is put
            // back after a fill that needed another one.
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            break;
        }
    }
}

// Rows of 32-bit pixels between a buffer of the given width (at x, y in it) and the
// area of a window's pixels: into the window, or out of it.
void copyRows(std::uint32_t* buffer, int width, int x, int y, SDL_Surface* window, const SDL_Rect& area,
              bool intoWindow) {
    for (int row = 0; row < area.h; ++row) {
        std::uint32_t* kept = buffer + static_cast<std::ptrdiff_t>(y + row) * width + x;
        auto* shown = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(window->pixels) +
                                                       static_cast<std::ptrdiff_t>(area.y + row) * window->pitch) +
                      area.x;
        const std::size_t bytes = static_cast<std::size_t>(area.w) * sizeof(std::uint32_t);
        if (intoWindow) {
            std::memcpy(shown, kept, bytes);
        } else {
            std::memcpy(kept, shown, bytes);
        }
    }
}

DrawList* recordingOn(SDL_Renderer* renderer) {
    // Draws meant for another renderer are not taken in; they run at once.
    return gRecording && gRecording->renderer() == renderer ? gRecording : nullptr;
}

}  // namespace

// --- the calls

void Draw::setClip(SDL_Renderer* renderer, const SDL_Rect* clip) {
    if (DrawList* list = recordingOn(renderer)) {
        // While recording, the clip is only remembered; add() stamps it on the calls that follow,
        // and replay() applies it.
        list->clipped_ = clip != nullptr;
        list->clip_ = clip ? *clip : SDL_Rect{};
        return;
    }
    SDL_RenderSetClipRect(renderer, clip);
}

namespace {
DrawList::Call copyCall(DrawList::Call::Kind kind, SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst,
                        SDL_Color mod) {
    DrawList::Call c;
    c.kind = kind;
    c.texture = texture;
    c.hasSrc = src != nullptr;
    if (src) c.src = *src;
    c.dst = dst;
    c.color = mod;
    return c;
}
}  // namespace

void Draw::copy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst,
                SDL_Color mod) {
    DrawList::Call c = copyCall(DrawList::Call::kCopy, texture, src, dst, mod);
    if (DrawList* list = recordingOn(renderer)) {
        c.bounds = around(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
        list->add(c);
        return;
    }
    // Width and height matter only to a recorded clear, so calls drawn at once pass 0 for both.
    execute(renderer, c, nullptr, 0, 0);
}

void Draw::copyEx(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst,
                  SDL_Color mod, double angle, SDL_FPoint center, SDL_RendererFlip flip) {
    DrawList::Call c = copyCall(DrawList::Call::kCopyEx, texture, src, dst, mod);
    c.angle = angle;
    c.center = center;
    c.flip = flip;
    if (DrawList* list = recordingOn(renderer)) {
        // The turned rectangle's corners about the centre.
        const double a = angle * M_PI / 180.0, cs = std::cos(a), sn = std::sin(a);
        const double cx = dst.x + center.x, cy = dst.y + center.y;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        for (int i = 0; i < 4; ++i) {
            // Bit 0 of i picks the right edge and bit 1 the bottom one, so 0 to 3 visit the four
            // corners. For dst {10, 10, 4, 2} turned by 90 degrees about its middle (2, 1), they
            // span 11 to 13 across and 9 to 13 down, and the bounds become {10, 8, 4, 6}.
            const double px = (i & 1 ? dst.x + dst.w : dst.x) - cx, py = (i & 2 ? dst.y + dst.h : dst.y) - cy;
            const auto x = static_cast<float>(cx + px * cs - py * sn), y = static_cast<float>(cy + px * sn + py * cs);
            x0 = i == 0 ? x : std::min(x0, x), x1 = i == 0 ? x : std::max(x1, x);
            y0 = i == 0 ? y : std::min(y0, y), y1 = i == 0 ? y : std::max(y1, y);
        }
        c.bounds = around(x0, y0, x1, y1);
        list->add(c);
        return;
    }
    execute(renderer, c, nullptr, 0, 0);
}

void Draw::triangles(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices, int count) {
    // Fewer than three vertices make no triangle, and the bounds below need at least the first
    // vertex.
    if (count < 3) return;
    DrawList::Call c;
    c.kind = DrawList::Call::kTriangles;
    c.texture = texture;
    c.count = count;
    if (DrawList* list = recordingOn(renderer)) {
        float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
        for (int i = 1; i < count; ++i) {
            x0 = std::min(x0, vertices[i].position.x), x1 = std::max(x1, vertices[i].position.x);
            y0 = std::min(y0, vertices[i].position.y), y1 = std::max(y1, vertices[i].position.y);
        }
        c.bounds = around(x0, y0, x1, y1);
        list->add(c, vertices, count);
        return;
    }
    execute(renderer, c, vertices, 0, 0);
}

void Draw::fill(SDL_Renderer* renderer, const SDL_FRect* rects, int count, SDL_Color color, SDL_BlendMode blend) {
    // Each rectangle becomes a call of its own, so when one changes only its own area is drawn
    // again, not the span of them all.
    for (int i = 0; i < count; ++i) {
        DrawList::Call c;
        c.kind = DrawList::Call::kFill;
        c.dst = rects[i];
        c.color = color;
        c.blend = blend;
        if (DrawList* list = recordingOn(renderer)) {
            c.bounds = around(rects[i].x, rects[i].y, rects[i].x + rects[i].w, rects[i].y + rects[i].h);
            list->add(c);
        } else {
            execute(renderer, c, nullptr, 0, 0);
        }
    }
}

void Draw::clear(SDL_Renderer* renderer, SDL_Color color) {
    if (DrawList* list = recordingOn(renderer)) {
        DrawList::Call c;
        c.kind = DrawList::Call::kClear;
        c.color = color;
        c.blend = SDL_BLENDMODE_NONE;
        // 32768 pixels each way stand for the whole target, whose size is not looked up here;
        // finish() cuts the area to the window.
        c.bounds = {0, 0, 1 << 15, 1 << 15};
        list->add(c, nullptr, 0, false);  // a clear ignores the clip
        return;
    }
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    SDL_RenderClear(renderer);
}

void Draw::destroy(SDL_Renderer* renderer, SDL_Texture* texture) {
    if (DrawList* list = recordingOn(renderer)) {
        // Recorded calls may still point at this texture, so the list holds it back until they
        // have been replayed or dropped.
        list->release(texture);
        return;
    }
    SDL_DestroyTexture(texture);
}

// Gives the texture a number that is not handed out twice, kept in its SDL user data, which must
// therefore not be used for anything else. Counting starts at 1 because 0 means no name. Naming a
// texture again makes its calls differ from those of the last frame, so they are redrawn.
void Draw::name(SDL_Texture* texture) {
    static std::uintptr_t next = 1;
    SDL_SetTextureUserData(texture, reinterpret_cast<void*>(next++));  // NOLINT(performance-no-int-to-ptr)
}

// --- the list

DrawList::~DrawList() {
    if (gRecording == this) gRecording = nullptr;
    recording_ = false;
    freeReleased();
    if (picture_) SDL_DestroyTexture(picture_);
}

void DrawList::begin() {
    // A frame begun again before it was finished starts over.
    calls_.clear();
    vertices_.clear();
    // Comes after the calls are cleared: none of them can refer to these textures any more.
    freeReleased();
    clipped_ = false;
    recording_ = true;
    gRecording = this;
}

void DrawList::add(Call call, const SDL_Vertex* vertices, int count, bool clipped) {
    call.clipped = clipped && clipped_;
    if (call.clipped) {
        call.clip = clip_;
        // A call wholly outside the clip ends up with empty bounds. It stays in the list for the
        // comparison, but replay() skips it.
        call.bounds = meet(call.bounds, clip_);
    }
    // Calls without a texture get 1, since same() takes 0 for a call that can never match.
    call.textureId = call.texture ? idOf(call.texture) : 1;
    // Noted so that a new blend mode on the same texture makes the call differ from the last
    // frame's.
    if (call.texture) SDL_GetTextureBlendMode(call.texture, &call.blend);
    if (vertices && count > 0) {
        // An index rather than a pointer, because the array may move as it grows.
        call.first = static_cast<int>(vertices_.size());
        vertices_.insert(vertices_.end(), vertices, vertices + count);
    }
    calls_.push_back(call);
}

void DrawList::release(SDL_Texture* texture) {
    if (recording_) {
        released_.push_back(texture);
    } else {
        SDL_DestroyTexture(texture);
    }
}

void DrawList::freeReleased() {
    for (SDL_Texture* t : released_) SDL_DestroyTexture(t);
    released_.clear();
}

void DrawList::replay(const std::vector<Call>& calls, const std::vector<SDL_Vertex>& vertices, const SDL_Rect& area,
                      std::size_t from, std::size_t to) {
    SDL_Rect current{-1, -1, -1, -1};
    for (std::size_t i = from; i < std::min(to, calls.size()); ++i) {
        const Call& c = calls[i];
        if (empty(meet(c.bounds, area))) continue;
        ++lastDrawn_;
        const SDL_Rect clip = c.clipped ? meet(c.clip, area) : area;
        if (empty(clip)) continue;
        if (!(clip == current)) {
            SDL_RenderSetClipRect(renderer_, &clip);
            current = clip;
        }
        execute(renderer_, c, c.count > 0 ? &vertices[static_cast<std::size_t>(c.first)] : nullptr, pictureW_,
                pictureH_);
    }
}

void DrawList::drawOnWindow(const SDL_Rect& dirty, std::size_t head, int w, int h) {
    SDL_Surface* window = softwareWindowPixels(renderer_);
    if (underCount_ > 0 && window && contains(underRect_, dirty)) {
        // What lies under the moving calls is put back as it was kept, and only the
        // calls from there on are drawn again.
        SDL_RenderFlush(renderer_);
        copyRows(under_.data(), underRect_.w, dirty.x - underRect_.x, dirty.y - underRect_.y, window, dirty, true);
        replay(calls_, vertices_, dirty, underCount_);
        return;
    }
    // A small area that changes while the calls under it stay: those are drawn, their
    // pixels kept, and the rest drawn over them. The kept area grows to what the
    // motion covers (a pulse's largest size), so it is kept again only while it grows.
    const SDL_Rect keep = underCount_ > 0 ? unite(underRect_, dirty) : dirty;
    const long area = static_cast<long>(keep.w) * keep.h;
    underCount_ = 0;
    if (!window || head == 0 || area * kMovingShare > static_cast<long>(w) * h) {
        replay(calls_, vertices_, dirty);
        return;
    }
    replay(calls_, vertices_, keep, 0, head);
    SDL_RenderFlush(renderer_);
    under_.resize(static_cast<std::size_t>(area));
    copyRows(under_.data(), keep.w, 0, 0, window, keep, false);
    underRect_ = keep;
    underCount_ = head;
    replay(calls_, vertices_, keep, head);
}

bool DrawList::finish() {
    if (!recording_) return false;
    recording_ = false;
    if (gRecording == this) gRecording = nullptr;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // The software renderer's window keeps its pixels: it is its own kept picture,
    // so what differs is drawn again there, and all of a frame is drawn the same way.
    const bool onWindow = drawsOnWindowPixels(renderer_);
    if (onWindow && picture_) {
        SDL_DestroyTexture(picture_);
        picture_ = nullptr;
        whole_ = true;
    }
    if (onWindow && (w != pictureW_ || h != pictureH_)) {
        pictureW_ = w;
        pictureH_ = h;
        whole_ = true;
    }
    if (!onWindow && (!picture_ || w != pictureW_ || h != pictureH_)) {
        if (picture_) SDL_DestroyTexture(picture_);
        picture_ = w > 0 && h > 0
                       ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h)
                       : nullptr;
        if (picture_) {
            // Shown pixel for pixel: neither blended nor filtered (filtering costs a
            // software rasteriser dearly and changes nothing at one to one).
            SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
        }
        pictureW_ = w;
        pictureH_ = h;
        whole_ = true;
    }
    const SDL_Rect window{0, 0, w, h};
    SDL_Rect dirty{};
    // The calls at the start of the frame that are the same as the frame before's.
    std::size_t head = 0;
    if (whole_ || (!picture_ && !onWindow)) {
        dirty = window;
        moving_ = {};
        underCount_ = 0;
    } else if (calls_.size() == before_.size()) {
        head = calls_.size();
        for (std::size_t i = 0; i < calls_.size(); ++i) {
            if (same(calls_[i], before_[i], vertices_, verticesBefore_)) continue;
            dirty = unite(dirty, unite(calls_[i].bounds, before_[i].bounds));
            head = std::min(head, i);
        }
    } else {
        // Calls came or went: what lies between the common start and the common end
        // is drawn again, in both frames' places.
        while (head < calls_.size() && head < before_.size() &&
               same(calls_[head], before_[head], vertices_, verticesBefore_))
            ++head;
        std::size_t tail = 0;
        while (tail < calls_.size() - head && tail < before_.size() - head &&
               same(calls_[calls_.size() - 1 - tail], before_[before_.size() - 1 - tail], vertices_, verticesBefore_))
            ++tail;
        for (std::size_t i = head; i < calls_.size() - tail; ++i) dirty = unite(dirty, calls_[i].bounds);
        for (std::size_t i = head; i < before_.size() - tail; ++i) dirty = unite(dirty, before_[i].bounds);
    }
    dirty = meet(dirty, window);
    whole_ = false;
    lastDirty_ = dirty;
    lastDrawn_ = 0;
    // The kept pixels under the moving area hold while the calls that made them do.
    if (head < underCount_) underCount_ = 0;
    if (!empty(dirty)) {
        if (onWindow) {
            drawOnWindow(dirty, head, w, h);
        } else if (!picture_) {
            // No picture to keep: the frame goes straight onto the window, whole.
            replay(calls_, vertices_, window);
        } else if (contains(moving_, dirty)) {
            // Only the area that keeps moving changed: the kept picture is copied as
            // it is and that area drawn over it, straight on the window, which spares
            // a software rasteriser a second pass over a target each frame.
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
            replay(calls_, vertices_, moving_);
        } else {
            // The kept picture is brought up to date where it is stale and where this
            // frame differs; a small area that changed stays the moving one.
            const SDL_Rect stale = unite(moving_, dirty);
            if (SDL_SetRenderTarget(renderer_, picture_) == 0) {
                replay(calls_, vertices_, stale);
                SDL_SetRenderTarget(renderer_, nullptr);
                SDL_RenderSetClipRect(renderer_, nullptr);
                SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
                const long area = static_cast<long>(stale.w) * stale.h;
                moving_ = area * kMovingShare <= static_cast<long>(w) * h ? stale : SDL_Rect{};
            } else {
                SDL_DestroyTexture(picture_);
                picture_ = nullptr;
                moving_ = {};
                replay(calls_, vertices_, window);
            }
        }
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
    std::swap(calls_, before_);
    std::swap(vertices_, verticesBefore_);
    calls_.clear();
    vertices_.clear();
    freeReleased();
    unshown_ = unshown_ || !empty(dirty);
    return !empty(dirty);
}

}  // namespace engine
