/*
 * Checks that stepping an engine without objects once counts one frame.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"

TEST(EngineSmoke, StepsAnEmptyFrame) {
    engine::Engine e;
    e.step(1.0f / 60);
    EXPECT_EQ(e.time().frameCount(), 1);
}
