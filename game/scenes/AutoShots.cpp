/*
 * Follows one autoplayed level as a single coroutine and saves a screenshot at set moments.
 * start() launches watch(), which polls the scene for each milestone in turn (countdown, unlocked
 * board, game over, filled end panel) and awaits shot() at each, so no later step begins before
 * the picture is dealt with. The order is fixed, and a milestone that never comes leaves the
 * routine waiting there. At the end it logs what the panel says, closes a house ad if one is
 * showing, and may quit the engine.
 */
#include "game/scenes/AutoShots.h"

#include <filesystem>

#include "game/board/GameControll.h"
#include "game/levels/PanelGameOver.h"
#include "game/scenes/SceneOptions.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/ScreenCapture.h"
#include "platform/services/HouseAdService.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

void AutoShots::start() {
    disableUpdate();
    // A scripted run plays on past the end panel (Next, the map).
    if (SceneOptions::keepGoing) quitAfterEnd = false;
    startRoutine(watch());
}

// The name is taken by value because the coroutine suspends before reading it, when a reference to
// the caller's temporary could already dangle.
engine::Routine AutoShots::shot(std::string name) {
    co_await engine::Wait::endOfFrame();
    // With no folder the wait for the end of the frame has still happened, so a run without
    // pictures keeps the same pacing.
    if (folder.empty()) co_return;
    std::error_code ec;
    // The error code keeps a failed create from throwing; an unusable folder shows up below as a
    // failed save, which is logged and does not stop the run.
    std::filesystem::create_directories(folder, ec);
    std::string path = folder + "/" + name + ".png";
    if (engine::ScreenCapture::captureScreen().savePng(path)) {
        engine::Log::info("Screenshot " + path);
    } else {
        engine::Log::error("could not write the screenshot " + path);
    }
}

engine::Routine AutoShots::watch() {
    auto& e = engine();
    co_await engine::Wait::until([&e] {
        engine::SceneObject* t = e.find("txtStart");
        auto* text = t ? t->getComponent<engine::Text>() : nullptr;
        return text && text->text() == "2";
    });
    co_await shot("1-countdown");
    GameControll* board = nullptr;
    // The board is looked up afresh on each poll, so this also waits for it to exist.
    co_await engine::Wait::until([&] {
        board = e.findObjectOfType<GameControll>();
        return board && !board->click;
    });
    co_await engine::Wait::seconds(0.08f);
    co_await shot("2-burst");
    // Counted from the burst picture, so the refill is caught roughly 0.08 + 0.18 = 0.26 seconds
    // after the board wait ended.
    co_await engine::Wait::seconds(0.18f);
    co_await shot("3-refill");
    co_await engine::Wait::seconds(8.0f);
    co_await shot("4-playing");
    co_await engine::Wait::until([] { return GameControll::isGameOver; });
    // The panel has judged the level and its card has filled in.
    co_await engine::Wait::until([&e] {
        auto* panel = e.findObjectOfType<PanelGameOver>();
        if (!panel || !panel->rewardsApplied || !panel->BG_GameOver) return false;
        auto* card = panel->BG_GameOver->getComponent<engine::Image>();
        // A card without an Image has no fill to wait for and counts as full.
        return !card || card->fillAmount() >= 1.0f;
    });
    // What the panel says, for whoever runs the game without looking at it.
    if (auto* panel = e.findObjectOfType<PanelGameOver>()) {
        // Gives "-" for an object that is null, hidden or without a text, so the log line keeps
        // its three fields.
        auto said = [](engine::SceneObject* o) {
            auto* t = o && o->activeInHierarchy() ? o->getComponentInChildren<engine::Text>() : nullptr;
            return t ? t->text() : std::string("-");
        };
        engine::SceneObject* amount = panel->rewardAmount ? &panel->rewardAmount->gameObject() : nullptr;
        engine::Log::info("End panel: " + said(panel->ThongBao) + " | " + said(panel->Score) + " | reward " +
                          said(amount));
    }
    // Our own ad service puts its card over the panel; close it as a player would.
    if (auto* ads = dynamic_cast<engine::HouseAdService*>(engine::AdService::currentOrNull());
        ads && ads->cardShowing()) {
        co_await shot("5-ad");
        // Also ends if the card goes away by itself, which would otherwise leave this waiting for
        // an offer to close.
        co_await engine::Wait::until([ads] { return !ads->cardShowing() || ads->closeOffered(); });
        ads->closeCard();
        co_await engine::Wait::seconds(0.1f);
    }
    co_await shot("5-end");
    if (quitAfterEnd) {
        co_await engine::Wait::seconds(0.5f);
        e.quit();
    }
}
