/*
 * Saves a small picture as PNG and loads it back to compare its size; saving into a missing folder
 * must return false.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "RenderTestSupport.h"
#include "platform/render/Picture.h"
#include "platform/render/Texture.h"

using namespace engine;

TEST(Picture, SavesAsPngAndRefusesABadPath) {
    Picture p(4, 2);
    p.rgb[0] = 255;
    const std::string path = ::testing::TempDir() + "/render-test.png";
    EXPECT_TRUE(p.savePng(path));
    auto back = Texture::load(path);
    EXPECT_EQ(back->naturalWidth(), 4);
    EXPECT_EQ(back->naturalHeight(), 2);
    EXPECT_FALSE(p.savePng("/nonexistent-folder/x.png"));
}
