/*
 * Checks both halves of a script: the parser, which turns text into commands with absolute times
 * or throws, and the run, where those commands drive an engine loop and leave a picture on disk.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "RenderTestSupport.h"
#include "platform/base/Error.h"
#include "platform/render/InputScript.h"

using namespace engine;

TEST(InputScript, ReadsTimesAndRejectsUnknownLines) {
    auto cmds =
        InputScript::parse("# start\nwait 1\ntap 10 20\nframes 60\nshot a_1\nat 5 back\nfocus off\n", 1.0f / 60);
    // Seven lines give four commands: the comment yields none, and wait and frames only move the
    // time of what follows.
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_DOUBLE_EQ(cmds[0].at, 1.0);
    EXPECT_EQ(cmds[0].verb, "tap");
    EXPECT_FLOAT_EQ(cmds[0].y, 20.0f);
    // The 1 s wait plus 60 frames of 1/60 s.
    EXPECT_NEAR(cmds[1].at, 2.0, 1e-6);
    EXPECT_EQ(cmds[2].verb, "back");
    // A line without a time of its own takes the current one, here set by "at 5".
    EXPECT_DOUBLE_EQ(cmds[3].at, 5.0);
    EXPECT_THROW(InputScript::parse("jump 1 2\n", 0.1f), Error);
    EXPECT_THROW(InputScript::parse("tap 1\n", 0.1f), Error);
    EXPECT_THROW(InputScript::parse("shot ../escape\n", 0.1f), Error);
    // Times may not run backwards: 1 s comes after the clock has reached 2 s.
    EXPECT_THROW(InputScript::parse("wait 2\nat 1 back\n", 0.1f), Error);

    // Typing: the rest of the line is the text; keys take ctrl+ and shift+.
    auto typed = InputScript::parse("type ana+fizz@example.com  x\nkey ctrl+shift+tab\nkey ctrl+v\n", 0.1f);
    ASSERT_EQ(typed.size(), 3u);
    EXPECT_EQ(typed[0].word, "ana+fizz@example.com  x");
    EXPECT_EQ(typed[1].key, Key::kTab);
    EXPECT_EQ(typed[1].modifiers, kModCtrl | kModShift);
    EXPECT_EQ(typed[2].key, Key::kV);
    // A letter key is refused without ctrl; plain text goes through type.
    EXPECT_THROW(InputScript::parse("key v\n", 0.1f), Error);
    // The keys that move the keyboard focus; Escape is the back key.
    auto moving = InputScript::parse("key up\nkey down\nkey space\nkey escape\n", 0.1f);
    ASSERT_EQ(moving.size(), 4u);
    EXPECT_EQ(moving[0].key, Key::kUp);
    EXPECT_EQ(moving[1].key, Key::kDown);
    EXPECT_EQ(moving[2].key, Key::kSpace);
    EXPECT_EQ(moving[3].verb, "back");
    EXPECT_THROW(InputScript::parse("key ctrl+escape\n", 0.1f), Error);
    EXPECT_THROW(InputScript::parse("type\n", 0.1f), Error);
}

// A script that ends on a picture: the shot is written before the run ends.
TEST(InputScript, AShotRightBeforeQuitIsWritten) {
    HeadlessStage s;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("fz-last-shot-" + std::to_string(::getpid()));
    // A last.png left by an earlier run would satisfy the check below.
    std::filesystem::remove_all(folder);
    struct NoEvents : FrameHost {
        void pollEvents(Engine&) override {}
    } none;
    // Both commands fall due at the same time, so the shot must be finished before quit takes
    // effect.
    InputScript script(none, s.display, InputScript::parse("at 0.5 shot last\nat 0.5 quit\n", 1.0f / 60),
                       folder.string());
    s.engine.addSystem(&script);
    s.engine.runFixedStep(script, 1.0f / 60);
    // The script is destroyed before the stage, so the engine must let go of its pointer first.
    s.engine.removeSystem(&script);
    EXPECT_TRUE(std::filesystem::exists(folder / "last.png"));
    EXPECT_LT(s.engine.time().unscaledTime(), 0.6);
    std::filesystem::remove_all(folder);
}
