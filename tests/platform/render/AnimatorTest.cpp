/*
 * Steps a headless engine at 60 frames a second and checks what an Animator writes to its own
 * object: the transform's scale in one test, the sprite's alpha in the other.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/base/Error.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;

TEST(Animator, ScalePulseReturnsToTheRestingScale) {
    HeadlessStage s;
    SceneObject& p = s.engine.createObject("dau 0_0");
    p.transform().setLocalScale({0.38f, 0.38f, 0.38f});
    auto& anim = p.addComponent<Animator>();
    anim.addState("Scale", AnimationClip::pulse(1.25f, 0.25f));
    s.engine.step(1.0f / 60);
    anim.play("Scale");
    for (int i = 0; i < 6; ++i) s.engine.step(1.0f / 60);
    EXPECT_GT(p.transform().localScale().x, 0.40f);
    anim.play("Scale");  // restarts from the same resting scale
    // Had the second play taken the enlarged scale as its rest, the pulse would end above 0.38.
    for (int i = 0; i < 30; ++i) s.engine.step(1.0f / 60);
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_FLOAT_EQ(p.transform().localScale().x, 0.38f);
    EXPECT_FLOAT_EQ(p.transform().localScale().z, 0.38f);
    EXPECT_THROW(anim.play("Nope"), Error);
}

TEST(Animator, FadesTheSpriteColour) {
    HeadlessStage s;
    SceneObject& fx = s.engine.createObject("fx");
    auto& r = fx.addComponent<SpriteRenderer>();
    AnimationClip fade;
    fade.alpha = {{0, 1}, {0.5f, 0}};
    auto& anim = fx.addComponent<Animator>();
    anim.addState("Fade", fade);
    s.engine.step(1.0f / 60);
    anim.play("Fade");
    // Alpha falls from 1 to 0 over 0.5 s, so 15 frames (0.25 s) give 0.5; one frame changes it by
    // about 0.033, more than the tolerance.
    for (int i = 0; i < 15; ++i) s.engine.step(1.0f / 60);
    EXPECT_NEAR(r.color().a, 0.5f, 0.02f);
    for (int i = 0; i < 30; ++i) s.engine.step(1.0f / 60);
    EXPECT_FLOAT_EQ(r.color().a, 0.0f);
}
