/*
 * Checks the exponential easing curve at chosen points, then drives tweens by stepping a headless
 * engine with fixed time steps, so each check falls at a known moment of the delay or the motion.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/render/Tween.h"

using namespace engine;

TEST(Tween, ExponentialEaseInOut) {
    EXPECT_EQ(easeValue(Ease::kInOutExpo, 0.0f), 0.0f);
    EXPECT_NEAR(easeValue(Ease::kInOutExpo, 0.5f), 0.5f, 1e-6f);
    EXPECT_EQ(easeValue(Ease::kInOutExpo, 1.0f), 1.0f);
    EXPECT_LT(easeValue(Ease::kInOutExpo, 0.2f), 0.01f);
    // The plain curve 2^(20t - 10) / 2 gives about 0.0005 here, which would fail this bound.
    EXPECT_LT(easeValue(Ease::kInOutExpo, 1e-4f), 1e-5f);  // no jump as it starts
    EXPECT_GT(easeValue(Ease::kInOutExpo, 0.8f), 0.99f);
}

TEST(Tween, MovesAfterItsDelayAndCallsBackOnce) {
    HeadlessStage s;
    SceneObject& panel = s.engine.createObject("panel");
    panel.transform().setLocalPosition({3, 10, 1});
    int calls = 0;
    // Rises from y 10 to 20 in 1 s after a 0.5 s wait, so it ends at 1.5 s, after 30 steps.
    Tween::moveY(panel, 20, 1.0f, 0.5f, [&] { ++calls; });
    const float dt = 0.05f;
    for (int i = 0; i < 10; ++i) s.engine.step(dt);  // 0.5 s: the delay
    EXPECT_NEAR(panel.transform().localPosition().y, 10.0f, 1e-4f);
    for (int i = 0; i < 10; ++i) s.engine.step(dt);  // half-way through the motion
    EXPECT_NEAR(panel.transform().localPosition().y, 15.0f, 0.01f);
    EXPECT_FLOAT_EQ(panel.transform().localPosition().x, 3.0f);
    EXPECT_EQ(calls, 0);
    for (int i = 0; i < 10; ++i) s.engine.step(dt);
    EXPECT_FLOAT_EQ(panel.transform().localPosition().y, 20.0f);
    EXPECT_FLOAT_EQ(panel.transform().localPosition().z, 1.0f);
    EXPECT_EQ(calls, 1);
    // Steps past the end show that the callback is not repeated and no tween is left running.
    for (int i = 0; i < 10; ++i) s.engine.step(dt);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(s.stage.tweens().running(), 0u);
}

TEST(Tween, EndsWithItsObject) {
    HeadlessStage s;
    SceneObject& panel = s.engine.createObject("panel");
    int calls = 0;
    Tween::moveY(panel, 20, 0.2f, 0, [&] { ++calls; });
    s.engine.destroy(panel);
    // These steps cover 0.5 s, well beyond the 0.2 s tween, so a surviving one would have called
    // back.
    for (int i = 0; i < 30; ++i) s.engine.step(1.0f / 60);
    EXPECT_EQ(calls, 0);
}
