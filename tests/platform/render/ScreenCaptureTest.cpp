/*
 * Draws two overlapping tinted sprites through a headless engine, runs one frame and checks single
 * pixels of the captured screen, then the size of a partial read.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/render/Camera.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;

TEST(ScreenCapture, ShowsSpriteColourAndOrder) {
    HeadlessStage s(180, 320);
    SceneObject& camObj = s.engine.createObject("cam");
    Camera& cam = camObj.addComponent<Camera>();
    cam.setOrthographicSize(1.0f);  // 320 px tall: 160 px per unit
    cam.setBackgroundColor(Color::black());
    camObj.transform().setLocalPosition({0, 0, -10});
    auto white = Sprite::load(fixture("white.svg"), 1.0f);
    SceneObject& a = piece(s.engine, "a", {0, 0, 0}, 0.5f, 1, white);
    a.getComponent<SpriteRenderer>()->setColor(Color::hex(0x00ff00));
    // At 160 px per unit each piece is 80 px wide: the first spans x 50 to 130, this one 90 to
    // 170. It is created later but has the lower sorting order, so green over red shows that the
    // order decides, not creation.
    SceneObject& b = piece(s.engine, "b", {0.25f, 0, 0}, 0.5f, 0, white);
    b.getComponent<SpriteRenderer>()->setColor(Color::hex(0xff0000));
    Picture shot = captureAfterFrame(s, camObj);
    ASSERT_EQ(shot.width, 180);
    ASSERT_EQ(shot.height, 320);
    EXPECT_EQ(shot.at(90, 160), (Picture::Rgb{0, 255, 0}));   // green drawn over red
    EXPECT_EQ(shot.at(150, 160), (Picture::Rgb{255, 0, 0}));  // red where green is not
    EXPECT_EQ(shot.at(10, 10), (Picture::Rgb{0, 0, 0}));
    // A region from the lower-left corner.
    Picture corner = ScreenCapture::readPixels(s.display, {0, 0, 20, 10});
    EXPECT_EQ(corner.width, 20);
    EXPECT_EQ(corner.height, 10);
}
