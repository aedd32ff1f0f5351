/*
 * Waits until the mission counts as fulfilled during play, then sounds the bells and shows the
 * banner once. cued_ parts the waiting frames from the showing ones, and the component stops its
 * own updates when the banner goes.
 */
#include "game/board/GoalCue.h"

#include <algorithm>

#include "game/board/GameControll.h"
#include "game/board/MainGame.h"
#include "game/sound/SoundController.h"
#include "game/state/GameData.h"
#include "game/ui/ReduceMotion.h"
#include "platform/core/Engine.h"
#include "platform/ui/RectTransform.h"

void GoalCue::start() {
    if (banner) banner->setActive(false);
}

void GoalCue::update() {
    if (!cued_) {
        // Only while the level is played: the end panel tells of a goal met at the end.
        if (GameControll::isGameOver || !level || level->notAdd) return;
        if (!GameData::missionFulfilled()) return;
        cued_ = true;
        SoundController::instance().Play(SoundController::CLIP::SEVENT);
        if (banner) banner->setActive(true);
    }
    // The frame that cues falls through to here, so its own delta already counts.
    shownFor_ += engine().time().deltaTime();
    if (shownFor_ >= kShownSeconds || GameControll::isGameOver) {
        if (banner) banner->setActive(false);
        disableUpdate();
        return;
    }
    if (bannerRect) {
        const float t = ReduceMotion::on() ? 1.0f : std::min(1.0f, shownFor_ / kPopSeconds);
        // Half way through the pop t is 0.5, giving a scale of 0.8.
        const float s = kPopFrom + (1.0f - kPopFrom) * t;
        bannerRect->transform().setLocalScale({s, s, 1.0f});
    }
}
