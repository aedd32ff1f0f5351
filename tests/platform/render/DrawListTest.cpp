#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;

// A display that keeps its frames draws again only where a frame differs from the
// one before, and shows exactly what drawing each frame whole shows: a small area
// that keeps changing, sprites that move, turn, grow and pass through a clip,
// one that goes and comes back, and frames that change nothing.
TEST(DrawList, AKeptFrameShowsWhatAWholeFrameShows) {
    constexpr int kFrames = 12;
    // Each way of drawing gets its own stage and art, so both choose the same rasters.
    std::vector<std::size_t> drawn;
    auto play = [&](bool retained, std::vector<SDL_Rect>* dirt) {
        HeadlessStage s(180, 320);
        SceneObject& camObj = s.engine.createObject("cam");
        Camera& cam = camObj.addComponent<Camera>();
        cam.setOrthographicSize(1.0f);
        cam.setBackgroundColor(Color::hex(0x203040));
        camObj.transform().setLocalPosition({0, 0, -10});
        auto target = Sprite::load(fixture("target.svg"), 1.0f);
        auto white = Sprite::load(fixture("white.svg"), 1.0f);
        piece(s.engine, "back", {0, 0, 0}, 1.6f, 0, target);
        SceneObject& pulse = piece(s.engine, "pulse", {0.2f, 0.6f, 0}, 0.2f, 1, white);
        SceneObject& mover = piece(s.engine, "mover", {-0.5f, -0.4f, 0}, 0.3f, 2, target);
        SceneObject& clipped = piece(s.engine, "clipped", {0.1f, -0.1f, 0}, 0.5f, 3, white);
        clipped.getComponent<SpriteRenderer>()->setClip({0.0f, -0.5f, 0.5f, 0.6f});
        clipped.getComponent<SpriteRenderer>()->setColor({1, 0.5f, 0, 0.7f});
        s.display.setRetained(retained);
        EXPECT_EQ(s.display.retained(), retained);
        std::vector<Picture> shots;
        for (int i = 0; i < kFrames; ++i) {
            // 0-4: only the small one fades; 5-8: the mover and the clipped one too; 9-11: still.
            const int f = std::min(i, 8);
            pulse.getComponent<SpriteRenderer>()->setColor({1, 1, 1, 0.4f + 0.1f * static_cast<float>(f % 5)});
            const int m = std::max(0, f - 4);
            mover.transform().setLocalPosition({-0.5f + 0.13f * static_cast<float>(m), -0.4f, 0});
            mover.transform().setLocalRotation(17.0f * static_cast<float>(m));
            const float k = 0.3f + 0.04f * static_cast<float>(m);
            mover.transform().setLocalScale({k, k, k});
            clipped.setActive(f != 6);
            shots.push_back(captureAfterFrame(s, camObj));
            if (dirt) dirt->push_back(s.display.drawList()->lastDirty());
            if (dirt) drawn.push_back(s.display.drawList()->lastDrawn());
        }
        return shots;
    };
    const std::vector<Picture> whole = play(false, nullptr);
    std::vector<SDL_Rect> dirt;
    const std::vector<Picture> kept = play(true, &dirt);
    for (int i = 0; i < kFrames; ++i) {
        const auto n = static_cast<std::size_t>(i);
        ASSERT_EQ(kept[n].rgb.size(), whole[n].rgb.size());
        std::size_t differ = 0;
        for (std::size_t p = 0; p < kept[n].rgb.size(); ++p) differ += kept[n].rgb[p] != whole[n].rgb[p];
        EXPECT_EQ(differ, 0u) << "frame " << i;
    }
    // The first frame is drawn whole, the fading one alone is a small area, the still
    // ones draw nothing. Once the fading one has changed twice, what lies under it is
    // put back as kept: only the fading one is drawn again.
    EXPECT_EQ(dirt[0].w * dirt[0].h, 180 * 320);
    for (int i = 1; i <= 4; ++i)
        EXPECT_LT(dirt[static_cast<std::size_t>(i)].w * dirt[static_cast<std::size_t>(i)].h, 180 * 320 / 8);
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(drawn[static_cast<std::size_t>(i)], 1u) << "frame " << i;
    for (int i = 9; i < kFrames; ++i)
        EXPECT_EQ(dirt[static_cast<std::size_t>(i)].w * dirt[static_cast<std::size_t>(i)].h, 0);
}
