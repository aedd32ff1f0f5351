#include <SDL.h>
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;

// A sprite passing through a frame shows only inside its clip rectangle; sprites
// without one, drawn after it, are not clipped by it.
TEST(SpriteRenderer, DrawsOnlyInsideItsClipRectangle) {
    HeadlessStage s(180, 320);
    SceneObject& camObj = s.engine.createObject("cam");
    Camera& cam = camObj.addComponent<Camera>();
    cam.setOrthographicSize(1.0f);  // 320 px tall: 160 px per unit, the world's origin at 90, 160
    cam.setBackgroundColor(Color::black());
    camObj.transform().setLocalPosition({0, 0, -10});
    auto white = Sprite::load(fixture("white.svg"), 1.0f);
    // 1 x 1 unit at the origin; the clip keeps its right half and its top quarter less.
    SceneObject& clipped = piece(s.engine, "clipped", {0, 0, 0}, 1.0f, 0, white);
    clipped.getComponent<SpriteRenderer>()->setColor(Color::hex(0x00ff00));
    clipped.getComponent<SpriteRenderer>()->setClip({0.0f, -1.0f, 2.0f, 1.25f});
    SceneObject& free = piece(s.engine, "free", {0, -0.75f, 0}, 0.25f, 1, white);
    free.getComponent<SpriteRenderer>()->setColor(Color::hex(0xff0000));
    // Wholly outside its clip: nothing of it shows.
    SceneObject& hidden = piece(s.engine, "hidden", {0, 0.75f, 0}, 0.25f, 2, white);
    hidden.getComponent<SpriteRenderer>()->setColor(Color::hex(0x0000ff));
    hidden.getComponent<SpriteRenderer>()->setClip({-1.0f, -1.0f, 2.0f, 1.0f});
    Picture shot = captureAfterFrame(s, camObj);
    const Picture::Rgb green{0, 255, 0}, black{0, 0, 0}, red{255, 0, 0};
    EXPECT_EQ(shot.at(130, 150), green);  // inside the sprite and the clip
    EXPECT_EQ(shot.at(50, 150), black);   // the sprite's left half, outside the clip
    EXPECT_EQ(shot.at(130, 100), black);  // its top quarter, above the clip
    EXPECT_EQ(shot.at(130, 125), green);  // just under the clip's top (0.25 units: 40 px above the middle)
    EXPECT_EQ(shot.at(90, 280), red);     // outside that clip, drawn after it: whole
    EXPECT_EQ(shot.at(90, 40), black);    // the hidden one
}
