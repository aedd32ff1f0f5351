/*
 * Plays, stops and looks up clips by raw number on the board's sound controller, and checks which
 * clip each number ends up as.
 */
#include <gtest/gtest.h>

#include "game/board/BoardFixture.h"
#include "game/sound/SoundController.h"

namespace {

using Clip = SoundController::CLIP;

class SoundControllerTest : public boardtest::BoardFixture {};

// A clip number from outside the enumeration (scene data) is heard as the click.
TEST_F(SoundControllerTest, AValueOutsideTheClipsPlaysTheClick) {
    SoundController& sound = *SoundController::Intance;
    struct Case {
        int value;
        Clip heard;
    };
    for (Case c : {Case{-1, Clip::CLICK}, Case{0, Clip::MAINMENU_MORNING}, Case{4, Clip::CLICK}, Case{10, Clip::FAIL},
                   Case{11, Clip::CLICK}, Case{12, Clip::CLICK}}) {
        SCOPED_TRACE(c.value);
        const auto clip = static_cast<Clip>(c.value);
        // Several cases end at CLICK, so its count grows from case to case and only the difference
        // can be checked.
        const int before = sound.timesPlayed(c.heard);
        EXPECT_NO_THROW(sound.Play(clip));
        EXPECT_NO_THROW(sound.Play(clip, false));
        EXPECT_NO_THROW(sound.StopClip(clip));
        // Both forms of Play count once each, and StopClip takes nothing back.
        EXPECT_EQ(sound.timesPlayed(c.heard), before + 2);
        EXPECT_EQ(sound.GetClip(clip), sound.GetClip(c.heard));
        EXPECT_NE(sound.GetClip(clip), nullptr);
    }
}

}  // namespace
