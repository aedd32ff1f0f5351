#include "game/board/MainGame.h"

#include <cmath>
#include <string>

#include "game/board/BoardGeometry.h"
#include "game/board/BoardLook.h"
#include "game/board/GameControll.h"
#include "game/records/WinReports.h"
#include "game/sound/SoundController.h"
#include "game/state/GameData.h"
#include "platform/core/Engine.h"

void MainGame::awake() { GameData::prepareLevel(BoardGeometry::kRows, BoardGeometry::kCellSize); }

void MainGame::start() {
    GameControll::isGameOver = false;
    GameControll::isPause = false;
    if (keo1) keo1->setActive(false);
    if (keo2) keo2->setActive(false);
    if (engine::SceneObject* label = engine().find(kTxtStartName)) {
        if (engine::Text* t = BoardLook::textOf(*label)) txtStart = t;
    }
    if (target) target->setActive(false);
    if (txtStart) BoardLook::setText(*txtStart, "");
    // The ticket is asked for now, as the run begins; the countdown does not wait
    // for it.
    WinReports::levelStarted(GameData::Level);
    startRoutine(start(isrestart ? 0.0f : kFirstStartWait));
}

engine::Routine MainGame::start(float time) {
    co_await engine::Wait::seconds(time);
    if (panelGray) panelGray->setActive(false);
    started = true;
    int hour = engine().wallClock().now().hour;
    SoundController::instance().Play(SoundController::isNight(hour) ? SoundController::CLIP::BACKGROUND_NIGHT
                                                                    : SoundController::CLIP::BACKGROUND_MORNING,
                                     true);
}

void MainGame::update() {
    if (!notAdd) return;
    // A pause asked for before the board is there holds the countdown behind the
    // overlay; the board controller only comes once the player has resumed.
    auto& input = engine().input();
    // The press is taken back so that the overlay, which reads the same key while isPause is set,
    // does not resume at once.
    if (!GameControll::isPause && input.backDown()) {
        input.takeBack();
        GameControll::isPause = true;
    }
    if (GameControll::isPause) {
        if (panelPause) panelPause->setActive(true);
        return;
    }
    if (!started) return;
    if (timer > 0.0f) {
        timer -= engine().time().deltaTime();
        // The cast drops the fraction: from 4.0 the label shows 3, then 2, then 1 while the timer
        // runs from just under 2 down to 1.
        if (txtStart) BoardLook::setText(*txtStart, std::to_string(static_cast<int>(timer)));
        // Shown in whole seconds, and the board comes at one: the next whole second is
        // when anything changes.
        if (timer > 0.0f) engine().time().wakeWithinGameTime(timer - std::floor(timer));
    }
    if (timer <= 1.0f && notAdd) {
        auto& board = gameObject().addComponent<GameControll>();
        board.Target = target;
        board.Keo1 = keo1;
        board.Keo2 = keo2;
        board.txtTimer = Timer;
        board.txtScore = txtScore;
        board.PanelGameOver = panelGameOver;
        board.PanelPause = panelPause;
        if (txtStart) BoardLook::setText(*txtStart, "");
        // From here on onFocus leaves pausing to the board's own onFocus.
        notAdd = false;
        disableUpdate();
    }
}

void MainGame::onFocus(bool focused) {
    // Only the flag is set here; the next update shows the panel. Getting the focus back does not
    // resume.
    if (!focused && notAdd) GameControll::isPause = true;
}
