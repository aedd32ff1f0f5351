#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "RenderTestSupport.h"
#include "platform/base/Error.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/SdlHandles.h"
#include "platform/render/SpriteDraw.h"
#include "platform/render/Texture.h"

using namespace engine;

TEST(Texture, SvgAtTwoSizesGivesTwoSharpRasters) {
    auto t = Texture::load(fixture("target.svg"));
    ASSERT_TRUE(t->isVector());
    EXPECT_EQ(t->naturalWidth(), 20);
    EXPECT_EQ(t->naturalHeight(), 10);
    std::string svg;
    {
        std::ifstream in(fixture("target.svg"));
        svg.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (int w : {40, 400}) {
        engine::SurfaceHandle s = Texture::rasteriseSvg(svg, w, w / 2);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, w);
        EXPECT_EQ(s->h, w / 2);
        // Sharp: the red/blue edge falls within a pixel of the middle.
        engine::SurfaceHandle argb(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        auto px = [&](int x) {
            return reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb->pixels) + (w / 4) * argb->pitch)[x];
        };
        EXPECT_EQ(px(w / 2 - 2) & 0xffffff, 0xff0000u);
        EXPECT_EQ(px(w / 2 + 1) & 0xffffff, 0x0000ffu);
    }
    EXPECT_THROW(Texture::fromSvg("<svg nonsense"), Error);
}

TEST(Texture, RasterFollowsTheShownSize) {
    HeadlessStage s;
    auto t = Texture::load(fixture("target.svg"));
    ASSERT_NE(t->textureFor(s.display.renderer(), 40, 20), nullptr);
    EXPECT_EQ(t->rasterWidth(), 40);
    ASSERT_NE(t->textureFor(s.display.renderer(), 42, 21), nullptr);
    EXPECT_EQ(t->rasterWidth(), 40);  // a small change keeps the raster
    ASSERT_NE(t->textureFor(s.display.renderer(), 160, 80), nullptr);
    EXPECT_EQ(t->rasterWidth(), 160);
}

// SDL frees a renderer's textures with it, and the next renderer may come back at the
// same address: what was made on the first is neither freed again nor handed out on
// the second (AddressSanitizer sees either).
TEST(Texture, OutlivesItsRendererAndServesTheNextOne) {
    auto vector = Texture::load(fixture("target.svg"));
    auto bitmap = Texture::fromPicture(Picture(8, 4));
    {
        HeadlessStage first;
        ASSERT_NE(vector->textureFor(first.display.renderer(), 40, 20), nullptr);
        ASSERT_NE(bitmap->textureFor(first.display.renderer(), 8, 4), nullptr);
    }
    HeadlessStage second;
    SDL_Renderer* r = second.display.renderer();
    for (Texture* t : {vector.get(), bitmap.get()}) {
        SDL_Texture* made = t->textureFor(r, 40, 20);
        ASSERT_NE(made, nullptr);
        int w = 0;
        EXPECT_EQ(SDL_QueryTexture(made, nullptr, nullptr, &w, nullptr), 0);
        EXPECT_EQ(w, t == bitmap.get() ? 8 : 40);
    }
    // Both outlive the second renderer too.
}

TEST(Texture, SizesPassingByShareRastersAndARestingSizeGetsItsOwn) {
    HeadlessStage s;
    auto t = Texture::load(fixture("target.svg"));
    SDL_Renderer* r = s.display.renderer();
    ASSERT_NE(t->textureFor(r, 40, 20), nullptr);
    const auto before = Texture::rasterisations();
    for (int w = 40; w <= 120; w += 4) ASSERT_NE(t->textureFor(r, w, w / 2), nullptr);  // a sprite growing
    const auto growing = Texture::rasterisations() - before;
    EXPECT_LE(growing, 3u);
    for (int w = 40; w <= 120; w += 4) t->textureFor(r, w, w / 2);  // and again: nothing new
    EXPECT_EQ(Texture::rasterisations() - before, growing);
    t->textureFor(r, 40, 20);
    EXPECT_EQ(t->rasterWidth(), 40);  // the resting raster was kept
    // A size that stays gets an exact raster, even with one close enough to scale.
    for (int i = 0; i < 12; ++i) t->textureFor(r, 46, 23);
    EXPECT_EQ(t->rasterWidth(), 46);
    EXPECT_LE(t->rasterCount(), 6u);
}

// A sprite growing past the art's own size (a burst as it fades, up to two and a
// half times) is drawn from a raster of that size, scaled; once it rests at a size,
// that size gets its own.
TEST(Texture, AGrowingSizeIsRasterisedAtMostAtTheArtsOwnSize) {
    HeadlessStage s;
    auto t = Texture::load(fixture("target.svg"));
    SDL_Renderer* r = s.display.renderer();
    const int own = t->naturalWidth();
    int largest = 0;
    for (int w = own / 2; w <= own * 5 / 2; w = w * 11 / 10) {
        ASSERT_NE(t->textureFor(r, w, w / 2), nullptr);
        largest = std::max(largest, t->rasterWidth());
    }
    EXPECT_LE(largest, own);
    for (int i = 0; i < 12; ++i) t->textureFor(r, own * 3, own * 3 / 2);
    EXPECT_EQ(t->rasterWidth(), own * 3);
}

// A screen that comes up after a quiet spell (no rasterisation for a while) first
// lets go of the rasters no frame drew lately; what is drawn again comes back at the
// size it rested at, and what was drawn lately stays.
TEST(Texture, ANewScreenLetsGoOfRastersNotDrawnLately) {
    HeadlessStage s;
    SDL_Renderer* r = s.display.renderer();
    auto gone = Texture::load(fixture("target.svg"));
    auto shown = Texture::load(fixture("white.svg"));
    auto next = Texture::load(fixture("target.svg"));
    for (int i = 0; i < 12; ++i) ASSERT_NE(gone->textureFor(r, 46, 23), nullptr);  // at rest at 46
    ASSERT_NE(shown->textureFor(r, 30, 30), nullptr);
    ASSERT_EQ(gone->rasterWidth(), 46);
    // Frames go by drawing only one of them, then a new picture is rasterised.
    for (std::uint64_t f = 0; f < Texture::kQuietFrames; ++f) {
        Texture::frameBegins();
        ASSERT_NE(shown->textureFor(r, 30, 30), nullptr);
    }
    const auto before = Texture::rasterisations();
    ASSERT_NE(next->textureFor(r, 40, 20), nullptr);
    EXPECT_EQ(gone->rasterCount(), 0u);
    EXPECT_EQ(shown->rasterCount(), 1u);
    EXPECT_EQ(next->rasterCount(), 1u);
    // Drawn again, at the size it rested at, pixel for pixel.
    Texture::frameBegins();
    ASSERT_NE(gone->textureFor(r, 46, 23), nullptr);
    EXPECT_EQ(gone->rasterWidth(), 46);
    EXPECT_EQ(gone->rasterHeight(), 23);
    EXPECT_EQ(Texture::rasterisations() - before, 2u);
    // Rasterisations close together let go of nothing, however old a raster is.
    for (std::uint64_t f = 0; f < Texture::kIdleFrames * 2; ++f) Texture::frameBegins();
    ASSERT_NE(next->textureFor(r, 120, 60), nullptr);
    EXPECT_EQ(shown->rasterCount(), 1u);
    // Asked outright, all but what this frame drew go, and their bytes are counted.
    EXPECT_EQ(Texture::releaseUndrawn(Texture::kIdleFrames), (46u * 23u + 30u * 30u + 40u * 20u) * 4u);
    EXPECT_EQ(gone->rasterCount() + shown->rasterCount(), 0u);
    EXPECT_EQ(next->rasterCount(), 1u);
    EXPECT_EQ(next->rasterWidth(), 120);
}

// On the software renderer a raster is copied into a texture made before it: the
// texture holds the rasteriser's pixels exactly, translucent edges and all, and is
// the streaming, blended kind the engine's scaled copy reads.
TEST(Texture, ARasterHoldsExactlyTheRasterisersPixels) {
    const std::string svg =
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><defs><linearGradient id="g">)svg"
        R"svg(<stop offset="0" stop-color="#ff8000" stop-opacity="0.3"/><stop offset="1" stop-color="#2040ff"/>)svg"
        R"svg(</linearGradient></defs><circle cx="20" cy="10" r="9" fill="url(#g)"/></svg>)svg";
    HeadlessStage s;
    auto t = Texture::fromSvg(svg);
    SDL_Texture* tex = t->textureFor(s.display.renderer(), 50, 25);
    ASSERT_NE(tex, nullptr);
    ASSERT_EQ(t->rasterWidth(), 50);
    engine::SurfaceHandle made = Texture::rasteriseSvg(svg, 50, 25);
    engine::SurfaceHandle want(SDL_ConvertSurfaceFormat(made.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    ASSERT_NE(want, nullptr);
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    ASSERT_EQ(SDL_QueryTexture(tex, &format, &access, &w, &h), 0);
    EXPECT_EQ(format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
    EXPECT_EQ(access, SDL_TEXTUREACCESS_STREAMING);
    ASSERT_EQ(SDL_GetTextureBlendMode(tex, &blend), 0);
    EXPECT_EQ(blend, SDL_BLENDMODE_BLEND);
    ASSERT_EQ(w, 50);
    ASSERT_EQ(h, 25);
    void* pixels = nullptr;
    int pitch = 0;
    ASSERT_EQ(SDL_LockTexture(tex, nullptr, &pixels, &pitch), 0);
    int differ = 0, translucent = 0;
    for (int y = 0; y < h; ++y) {
        const auto* got = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + y * pitch);
        const auto* ref = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(want->pixels) + y * want->pitch);
        for (int x = 0; x < w; ++x) {
            differ += got[x] != ref[x];
            translucent += (ref[x] >> 24) > 0 && (ref[x] >> 24) < 255;
        }
    }
    SDL_UnlockTexture(tex);
    EXPECT_EQ(differ, 0);
    EXPECT_GT(translucent, 50);
}

// A picture's own size is read off its root element where it is stated in whole
// pixels and learnt from the rasteriser otherwise: the two agree in every form.
TEST(Texture, OwnSizeIsTheRasterisersInEveryForm) {
    const char* roots[] = {
        R"(width="40" height="20")",    R"(width="40px" height = '20px' viewBox="0 0 8 4")",
        R"(viewBox="0 0 30 10")",       R"(stroke-width="7" height="10" viewBox="0 0 30 10")",
        R"(width="12.5" height="6.2")", R"(width="1in" height="48pt")",
    };
    for (const char* root : roots) {
        const std::string text = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + root +
                                 R"(><rect x="0" y="0" width="30" height="10" fill="#ff0000"/></svg>)";
        SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
        engine::SurfaceHandle s(IMG_LoadSizedSVG_RW(rw, 0, 0));
        SDL_RWclose(rw);
        ASSERT_NE(s, nullptr) << root;
        const auto t = Texture::fromSvg(text);
        EXPECT_EQ(t->naturalWidth(), s->w) << root;
        EXPECT_EQ(t->naturalHeight(), s->h) << root;
    }
}

// A smooth picture that declares a coarser raster is rasterised that much smaller
// than shown and drawn scaled over the whole shown area; any other declaration, or
// one off the root element, leaves the raster at the shown size.
TEST(Texture, ASmoothPictureIsRasterisedAtTheShareItDeclares) {
    auto svg = [](const std::string& rootExtra, const std::string& childExtra = "") {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\" " + rootExtra +
               "><rect width=\"40\" height=\"20\" fill=\"#00ff00\" " + childExtra + "/></svg>";
    };
    const struct {
        std::string text;
        float scale;
    } cases[] = {
        {svg("data-raster-scale=\"0.25\""), 0.25f},
        {svg("data-raster-scale='0.5'"), 0.5f},
        {svg(""), 1.0f},
        {svg("data-raster-scale=\"2\""), 1.0f},
        {svg("data-raster-scale=\"0\""), 1.0f},
        {svg("data-raster-scale=\"a quarter\""), 1.0f},
        {svg("data-raster-scale=\"0.25x\""), 1.0f},
        {svg("", "data-raster-scale=\"0.25\""), 1.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Texture::fromSvg(c.text)->rasterScale(), c.scale) << c.text;

    HeadlessStage s;
    SDL_Renderer* r = s.display.renderer();
    auto t = Texture::fromSvg(cases[0].text);
    for (int i = 0; i < 12; ++i) ASSERT_NE(t->textureFor(r, 160, 80), nullptr);
    EXPECT_EQ(t->rasterWidth(), 40);
    EXPECT_EQ(t->rasterHeight(), 20);
    EXPECT_EQ(t->rasterCount(), 1u);
    // Drawn at 160 x 80, the quarter-size raster covers all of it.
    auto sprite = std::make_shared<Sprite>("smooth", t, RectF{0, 0, 40, 20}, Vec2{0.5f, 0.5f}, 40.0f);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SpriteDraw::draw(r, *sprite, {10, 10, 160, 80}, Color{1, 1, 1, 1}, 0, 0, 1, 1, 0.0, {}, false, false, {});
    Picture shot = ScreenCapture::captureScreen(s.display);
    EXPECT_EQ(shot.at(11, 11), (Picture::Rgb{0, 255, 0}));
    EXPECT_EQ(shot.at(168, 88), (Picture::Rgb{0, 255, 0}));
    EXPECT_EQ(shot.at(172, 92), (Picture::Rgb{0, 0, 0}));
}

namespace {

// The picture shown by texture, copied unscaled onto a cleared screen.
Picture shown(HeadlessStage& s, SDL_Texture* texture, int w, int h) {
    SDL_Renderer* r = s.display.renderer();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    const SDL_Rect at{0, 0, w, h};
    SDL_RenderCopy(r, texture, nullptr, &at);
    return ScreenCapture::captureScreen(s.display);
}

}  // namespace

// A picture drawn out of its aspect (a card drawn as a bar) gets one raster, of the
// shape shown, drawn in that shape by the rasteriser: no raster of its own aspect,
// which would be that much larger than what is shown.
TEST(Texture, AStretchedPictureGetsOneRasterOfTheShapeShown) {
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                            R"(<rect width="100" height="50" fill="#ff0000"/>)"
                            R"(<rect y="50" width="100" height="50" fill="#0000ff"/></svg>)";
    HeadlessStage s(320, 120);
    SDL_Renderer* r = s.display.renderer();
    auto t = Texture::fromSvg(svg);
    const auto before = Texture::rasterisations();
    SDL_Texture* tex = nullptr;
    for (int i = 0; i < 12; ++i) ASSERT_NE(tex = t->textureFor(r, 300, 60), nullptr);
    EXPECT_EQ(Texture::rasterisations() - before, 1u);
    EXPECT_EQ(t->rasterWidth(), 300);
    EXPECT_EQ(t->rasterHeight(), 60);
    const Picture shot = shown(s, tex, 300, 60);
    EXPECT_EQ(shot.at(150, 28), (Picture::Rgb{255, 0, 0}));
    EXPECT_EQ(shot.at(150, 31), (Picture::Rgb{0, 0, 255}));
    EXPECT_EQ(shot.at(299, 59), (Picture::Rgb{0, 0, 255}));
    // At its own aspect it is not drawn from the stretched raster.
    for (int i = 0; i < 12; ++i) ASSERT_NE(t->textureFor(r, 100, 100), nullptr);
    EXPECT_EQ(t->rasterWidth(), 100);
    EXPECT_EQ(t->rasterHeight(), 100);
}

// A raster too large to hold twice (the rasteriser's picture beside the texture made
// from it) is made band by band into its texture. It shows what the whole raster
// shows across the bands' edges, at the picture's aspect or stretched, whatever its
// root says of its view box. (A long diagonal stroke is left out: the rasteriser puts
// its edge up to a pixel apart when the view box is moved, whole raster or not.)
TEST(Texture, ARasterMadeInBandsShowsWhatAWholeOneShows) {
    const std::string body =
        R"(<defs><linearGradient id="g" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="100">)"
        R"(<stop offset="0" stop-color="#ff8000"/><stop offset="1" stop-color="#2040ff"/></linearGradient></defs>)"
        R"svg(<rect width="100" height="100" fill="url(#g)"/>)svg"
        R"(<circle cx="50" cy="50" r="40" fill="#ffffff" fill-opacity="0.5" stroke="#000000" stroke-width="3"/>)"
        R"(<rect y="33.1" width="100" height="0.7" fill="#00ff00"/>)"
        "</svg>";
    const struct {
        const char* root;
        int w, h;
    } cases[] = {
        {R"(width="400" height="400" viewBox="0 0 100 100")", 400, 400},
        {R"(width="400" height="400" viewBox="0,0,100,100")", 640, 420},
        {R"(width="100" height="100")", 500, 500},
        {R"(viewBox="-10 -10 120 120" width="120" height="120")", 480, 480},
    };
    HeadlessStage s(640, 500);
    for (const auto& c : cases) {
        const std::string svg = std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" )") + c.root + ">" + body;
        auto t = Texture::fromSvg(svg);
        SDL_Texture* banded = t->textureFor(s.display.renderer(), c.w, c.h);
        ASSERT_NE(banded, nullptr) << c.root;
        ASSERT_EQ(t->rasterWidth(), c.w);
        ASSERT_EQ(t->rasterHeight(), c.h);
        const Picture a = shown(s, banded, c.w, c.h);
        engine::SurfaceHandle whole = Texture::rasteriseSvg(svg, c.w, c.h);
        ASSERT_NE(whole, nullptr);
        engine::TextureHandle wholeTexture = engine::TextureHandle::fromSurface(s.display.renderer(), whole.get());
        const Picture b = shown(s, wholeTexture.get(), c.w, c.h);
        int worst = 0, worstX = 0, worstY = 0;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const Picture::Rgb p = a.at(x, y), q = b.at(x, y);
                const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
                if (d > worst) {
                    worst = d;
                    worstX = x;
                    worstY = y;
                }
            }
        }
        EXPECT_LE(worst, 4) << c.root << " at " << worstX << "," << worstY;
    }
}
