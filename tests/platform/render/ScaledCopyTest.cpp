#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/render/ScaledCopy.h"
#include "platform/render/SdlHandles.h"

using namespace engine;

namespace {

// Each pass of the copy in turn, skipped where this processor lacks it.
class ScaledCopy : public ::testing::TestWithParam<ScaledCopyPass> {
  protected:
    void SetUp() override {
        if (widestScaledCopyPass() < GetParam()) GTEST_SKIP() << "this processor or build lacks the pass";
        ASSERT_EQ(capScaledCopyPass(GetParam()), GetParam());
    }
    void TearDown() override { capScaledCopyPass(ScaledCopyPass::kAvx512); }
};

}  // namespace

// The software renderer's scaled copies are drawn by the engine on the window's
// pixels; what they show must be what SDL's own scaled copy shows, over a background
// with edges, for a picture with clear, soft and opaque parts, whichever pass draws them.
TEST_P(ScaledCopy, ShowsWhatSdlsOwnScaledCopyShows) {
    HeadlessStage s(160, 120);
    SDL_Renderer* r = s.display.renderer();
    constexpr int kW = 37, kH = 23;
    SurfaceHandle art(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const Uint32 a = x < 3 ? 0 : (x > 30 ? 255 : static_cast<Uint32>(x * 8 + y * 3) & 0xff);
            const Uint32 c =
                0x00ffffffu & (0x4080c0u * static_cast<Uint32>(x + 1) + 0x301010u * static_cast<Uint32>(y));
            static_cast<Uint32*>(art->pixels)[y * kW + x] = a << 24 | c;
        }
    }
    TextureHandle ours = TextureHandle::fromSurface(r, art.get());
    TextureHandle theirs(r, SDL_CreateTextureFromSurface(r, art.get()));
    SDL_SetTextureBlendMode(theirs.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(theirs.get(), SDL_ScaleModeLinear);
    ASSERT_TRUE(ours && theirs);

    auto background = [&] {
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawColor(r, 20, 40, 200, 255);
        SDL_RenderClear(r);
        const SDL_Rect stripe{0, 30, 160, 25};
        SDL_SetRenderDrawColor(r, 240, 200, 10, 255);
        SDL_RenderFillRect(r, &stripe);
    };
    auto read = [&] {
        std::vector<Uint32> px(160 * 120);
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 160 * 4);
        return px;
    };
    struct Case {
        const char* what;
        SDL_FRect dst;
        SDL_Color mod;
        bool part;
        SDL_Rect clip;
    };
    const Case cases[] = {
        {"grown", {10.5f, 12.7f, 90.4f, 61.9f}, {255, 255, 255, 255}, false, {}},
        {"shrunk and squashed", {40, 20, 20, 9}, {255, 255, 255, 255}, false, {}},
        // Eight taps just within and just beyond eight source pixels: both ways of fetching them.
        {"grown a little", {7.3f, 60.2f, 41, 25}, {255, 255, 255, 255}, false, {}},
        {"shrunk a little", {90.6f, 3.4f, 33, 20}, {255, 255, 255, 255}, false, {}},
        {"tinted and faded", {5, 5, 120, 80}, {255, 128, 60, 140}, false, {}},
        {"half off the window", {-30.2f, 70, 80, 60}, {255, 255, 255, 200}, false, {}},
        {"clipped", {10, 10, 140, 100}, {255, 255, 255, 255}, false, {30, 20, 50, 40}},
        {"part of the picture", {60, 40, 70, 50}, {200, 255, 255, 230}, true, {}},
    };
    const SDL_Rect part{5, 4, 20, 13};
    background();
    const std::vector<Uint32> bare = read();
    for (const Case& c : cases) {
        // A clipped copy shows the part of the unclipped one within the clip (SDL's own
        // scales the clipped part anew, so its picture shifts as the clip moves).
        background();
        SDL_SetTextureColorMod(theirs.get(), c.mod.r, c.mod.g, c.mod.b);
        SDL_SetTextureAlphaMod(theirs.get(), c.mod.a);
        SDL_RenderCopyF(r, theirs.get(), c.part ? &part : nullptr, &c.dst);
        std::vector<Uint32> want = read();
        for (int i = 0; c.clip.w > 0 && i < 160 * 120; ++i) {
            const SDL_Point p{i % 160, i / 160};
            if (!SDL_PointInRect(&p, &c.clip)) want[static_cast<std::size_t>(i)] = bare[static_cast<std::size_t>(i)];
        }
        background();
        if (c.clip.w > 0) SDL_RenderSetClipRect(r, &c.clip);
        ASSERT_TRUE(softwareScaledCopy(r, ours.get(), c.part ? &part : nullptr, c.dst, c.mod)) << c.what;
        const std::vector<Uint32> got = read();
        int worst = 0;
        long total = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            for (int k = 0; k < 24; k += 8) {
                const int d =
                    std::abs(static_cast<int>((got[i] >> k) & 0xff) - static_cast<int>((want[i] >> k) & 0xff));
                worst = std::max(worst, d);
                total += d;
            }
        }
        EXPECT_LE(worst, 12) << c.what;
        EXPECT_LT(static_cast<double>(total) / static_cast<double>(got.size() * 3), 0.5) << c.what;
    }
    SDL_RenderSetClipRect(r, nullptr);
    // Unscaled copies, and textures whose pixels cannot be read, stay SDL's.
    EXPECT_FALSE(softwareScaledCopy(r, ours.get(), nullptr, {3, 3, kW, kH}, {255, 255, 255, 100}));
    EXPECT_FALSE(softwareScaledCopy(r, theirs.get(), nullptr, {3, 3, 80, 50}, {255, 255, 255, 255}));
}

namespace {

std::string passName(const ::testing::TestParamInfo<ScaledCopyPass>& pass) {
    constexpr const char* kNames[] = {"Scalar", "Sse2", "Avx2", "Avx512"};
    return kNames[static_cast<int>(pass.param)];
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(EachPass, ScaledCopy,
                         ::testing::Values(ScaledCopyPass::kScalar, ScaledCopyPass::kSse2, ScaledCopyPass::kAvx2,
                                           ScaledCopyPass::kAvx512),
                         passName);
