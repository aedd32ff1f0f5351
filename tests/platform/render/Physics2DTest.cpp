/*
 * Places colliders in a headless stage and asks which one lies under a world point; the answer
 * depends on sorting order, active state and the object's scale, and is null where nothing is hit.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/render/Collider2D.h"
#include "platform/render/Physics2D.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;

TEST(Physics2D, PicksTheTopMostColliderBySortingOrder) {
    HeadlessStage s;
    SceneObject& low = piece(s.engine, "low", {0, 0, 0}, 1.0f, 5);
    SceneObject& high = piece(s.engine, "high", {0.2f, 0, 0}, 1.0f, 7);
    // The boxes span -0.5 to 0.5 and -0.3 to 0.7 across, so x = 0.1 lies in both.
    EXPECT_EQ(&Physics2D::overlapPoint(s.engine, {0.1f, 0})->gameObject(), &high);
    // Made later but drawn lower: still below.
    high.getComponent<SpriteRenderer>()->setSortingOrder(2);
    EXPECT_EQ(&Physics2D::overlapPoint(s.engine, {0.1f, 0})->gameObject(), &low);
    // Inactive objects are not hit.
    low.setActive(false);
    EXPECT_EQ(&Physics2D::overlapPoint(s.engine, {0.1f, 0})->gameObject(), &high);
    EXPECT_EQ(Physics2D::overlapPoint(s.engine, {5, 5}), nullptr);
}

TEST(Physics2D, BoundsAndHitsHonourScale) {
    HeadlessStage s;
    SceneObject& p = piece(s.engine, "dau 0_0", {1, 2, 0}, 0.38f, 0);
    const Bounds b = p.getComponent<BoxCollider2D>()->bounds();
    // Extents are half sizes: a 1 unit box at scale 0.38 gives 0.19, putting its right edge at
    // 1.19.
    EXPECT_NEAR(b.extents.x, 0.19f, 1e-6f);
    EXPECT_NEAR(b.extents.y, 0.19f, 1e-6f);
    EXPECT_NE(Physics2D::overlapPoint(s.engine, {1.18f, 2.18f}), nullptr);
    EXPECT_EQ(Physics2D::overlapPoint(s.engine, {1.21f, 2.0f}), nullptr);
    SceneObject& c = s.engine.createObject("ball");
    c.transform().setLocalPosition({5, 0, 0});
    c.transform().setLocalScale({2, 2, 2});
    c.addComponent<CircleCollider2D>(0.5f);
    EXPECT_NE(Physics2D::overlapPoint(s.engine, {5.99f, 0}), nullptr);
    // The scaled radius is 1; this point is 0.8 off on both axes, about 1.13 from the centre.
    EXPECT_EQ(Physics2D::overlapPoint(s.engine, {5.8f, 0.8f}), nullptr);  // outside the circle, inside its box
}
