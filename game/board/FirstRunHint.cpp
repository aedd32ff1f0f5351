/*
 * Shows a one-time hint and steps through Waiting, Showing and Done. start() hides the bubble and
 * goes straight to Done on another level or when the hint has been seen before. update() shows it
 * once the board is there and unpaused, then looks for a sign of play in each later frame.
 * finish() is the one way out and also turns update() off.
 */
#include "game/board/FirstRunHint.h"

#include <cmath>
#include <numbers>

#include "game/board/BoardCursor.h"
#include "game/board/GameControll.h"
#include "game/records/PlayerPrefsControll.h"
#include "game/state/GameData.h"
#include "game/ui/ReduceMotion.h"
#include "platform/core/Engine.h"
#include "platform/ui/RectTransform.h"

void FirstRunHint::start() {
    if (bubble) bubble->setActive(false);
    if (arrow) arrowHome_ = arrow->anchoredPosition();
    if (GameData::Level != kLevel || PlayerPrefsControll::GuidanceSeen()) finish();
}

void FirstRunHint::update() {
    if (GameControll::isGameOver) {
        finish();
        return;
    }
    if (phase_ == Phase::Waiting) {
        // Only once the board takes taps: during the countdown it would tell of a board
        // that is not there yet.
        if (GameControll::isPause || !engine().findObjectOfType<GameControll>()) return;
        phase_ = Phase::Showing;
        // Seen once it shows: a player who leaves now has still read it.
        PlayerPrefsControll::SaveGuidanceSeen();
        if (bubble) bubble->setActive(true);
        if (cursor) {
            cursorRow_ = cursor->row;
            cursorColumn_ = cursor->column;
        }
        return;
    }
    const auto& input = engine().input();
    const bool played = input.pointerDownRaw() ||
                        (cursor && (cursor->row != cursorRow_ || cursor->column != cursorColumn_)) ||
                        GameData::Score > 0 || GameControll::Score > 0;
    if (played) {
        finish();
        return;
    }
    if (bubble) bubble->setActive(!GameControll::isPause);
    shownFor_ += engine().time().deltaTime();
    if (arrow && !ReduceMotion::on()) {
        // The absolute sine gives one hop per kBobSeconds: at 0.6 s the lift is 1 and the arrow
        // stands 10 pixels above its home, at 1.2 s it is back.
        const float lift = std::abs(std::sin(shownFor_ * std::numbers::pi_v<float> / kBobSeconds));
        arrow->setAnchoredPosition({arrowHome_.x, arrowHome_.y + kBobPixels * lift});
    }
}

void FirstRunHint::finish() {
    phase_ = Phase::Done;
    if (bubble) bubble->setActive(false);
    disableUpdate();
}
