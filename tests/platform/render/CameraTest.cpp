#include <SDL.h>
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/base/Error.h"
#include "platform/render/Camera.h"

using namespace engine;

TEST(Camera, FramesAWorldRectangleInAScreenRectangleThroughTheLetterbox) {
    HeadlessStage s(400, 400);  // square window: bars left and right
    SceneObject& o = s.engine.createObject("cam");
    Camera& cam = o.addComponent<Camera>();
    const RectF vp = s.display.viewport();
    EXPECT_NEAR(vp.h, 400.0f, 1e-3f);
    EXPECT_NEAR(vp.w, 225.0f, 1e-3f);
    const float k = vp.w / Display::kReferenceWidth;  // window pixels per reference pixel
    auto onWindow = [&](Vec2 reference) { return Vec2{vp.x + reference.x * k, vp.y + reference.y * k}; };
    struct Case {
        RectF world, screen;
        // The corners of the world rectangle shown at these reference pixels.
        Vec2 lowerLeft, upperRight;
    };
    const Case cases[] = {
        // As wide as the screen rectangle: it fills it across, centred up and down.
        {{-1, -2, 4, 2}, {60, 300, 600, 600}, {60, 750}, {660, 450}},
        // As tall: centred across.
        {{3, 5, 1, 2}, {0, 0, 720, 400}, {260, 400}, {460, 0}},
        // Exactly its shape, off the middle of the screen.
        {{-1.263f, -1.566f, 3.17f, 4.1f}, {100, 700, 317, 410}, {100, 1110}, {417, 700}},
    };
    for (const Case& c : cases) {
        cam.frame(c.world, c.screen);
        const Vec2 ll = cam.worldToScreenPoint(s.display, {c.world.x, c.world.y, 0});
        const Vec2 ur = cam.worldToScreenPoint(s.display, {c.world.x + c.world.w, c.world.y + c.world.h, 0});
        EXPECT_NEAR(ll.x, onWindow(c.lowerLeft).x, 1e-2f);
        EXPECT_NEAR(ll.y, onWindow(c.lowerLeft).y, 1e-2f);
        EXPECT_NEAR(ur.x, onWindow(c.upperRight).x, 1e-2f);
        EXPECT_NEAR(ur.y, onWindow(c.upperRight).y, 1e-2f);
        const Vec3 back = cam.screenToWorldPoint(s.display, ll);
        EXPECT_NEAR(back.x, c.world.x, 1e-4f);
        EXPECT_NEAR(back.y, c.world.y, 1e-4f);
    }
    EXPECT_THROW(cam.frame({0, 0, 0, 1}, {0, 0, 720, 1280}), Error);
}
