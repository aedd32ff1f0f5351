// Every screen by keyboard alone: in each scene and panel the focus ring reaches
// every control a pointer could press there, and Tab, Enter and Escape lead from
// the menu through the map, the shop and a level to its pause panel and back.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "MapFixture.h"
#include "game/backend/LeaderboardPanel.h"
#include "game/board/GameControll.h"
#include "game/board/MainGame.h"
#include "platform/ui/KeyboardFocus.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toggle.h"

namespace maptest {
namespace {

class KeyboardWalkTest : public MapFixture {
  protected:
    engine::KeyboardFocus& ring() { return stage_->keyboard(); }
    void key(engine::Key k, unsigned modifiers = engine::kModNone) {
        e().input().queueKey(k, modifiers);
        step();
    }

    // What a press could start on: a live control that does something.
    static bool pressable(engine::SceneObject& o) {
        for (const auto& c : o.components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* b = dynamic_cast<engine::Button*>(c.get())) return b->interactable() && b->hasHandlers();
            if (auto* t = dynamic_cast<engine::Toggle*>(c.get())) return t->interactable();
            if (auto* f = dynamic_cast<engine::TextField*>(c.get())) return f->interactable();
        }
        return false;
    }

    // Presses the pointer could make on this screen, found by trying every point of a
    // fine grid, must all be reachable by Tab; returns how many there were.
    std::size_t everyControlReached(const std::string& where) {
        std::set<engine::SceneObject*> byPointer;
        for (float y = 4; y < 1280; y += 12) {
            for (float x = 4; x < 720; x += 12) {
                engine::SceneObject* o = stage_->ui().controlAt(e(), display_->referenceToScreen({x, y}));
                if (o && pressable(*o)) byPointer.insert(o);
            }
        }
        std::set<engine::SceneObject*> byKeys;
        const std::size_t stops = ring().stops(e()).size();
        for (std::size_t i = 0; i < stops + 1; ++i) {
            key(engine::Key::kTab);
            if (engine::SceneObject* o = ring().focused()) byKeys.insert(o);
        }
        for (engine::SceneObject* o : byPointer)
            EXPECT_TRUE(byKeys.count(o)) << where << ": \"" << o->name() << "\" is reachable only by pointer";
        return byPointer.size();
    }

    // Tabs to the reachable control of that name and presses it with Enter.
    void pressByKeys(const std::string& name) {
        for (int i = 0; i < 100; ++i) {
            engine::SceneObject* o = ring().focused();
            if (o && o->name() == name) {
                key(engine::Key::kEnter);
                return;
            }
            key(engine::Key::kTab);
        }
        std::string seen;
        for (engine::SceneObject* o : ring().stops(e())) seen += " " + o->name();
        ADD_FAILURE() << "no control \"" << name << "\" reached by Tab; the stops:" << seen;
    }
};

}  // namespace

TEST_F(KeyboardWalkTest, FromTheMenuToALevelAndBackByKeyboardAlone) {
    openMap();
    EXPECT_GT(everyControlReached("menu"), 3u);
    // The back key closes the leaderboard and asks nothing.
    pressByKeys("Leaderboard");
    step(2);
    auto* board = e().findObjectOfType<LeaderboardPanel>();
    ASSERT_TRUE(board && board->gameObject().activeSelf());
    pressBack();
    EXPECT_FALSE(board->gameObject().activeSelf());
    EXPECT_FALSE(obj("Quit"));
    pressByKeys("Play");
    step(2);
    ASSERT_TRUE(obj("WorldMap"));
    EXPECT_GT(everyControlReached("world map"), 2u);
    pressByKeys("Level1");
    step(2);
    ASSERT_TRUE(obj("Shop"));
    EXPECT_GT(everyControlReached("shop"), 1u);
    // The back key closes the shop, back to the map it was opened from.
    pressBack();
    EXPECT_FALSE(obj("Shop"));
    ASSERT_TRUE(obj("WorldMap"));
    pressByKeys("Level1");
    step(2);
    MainGame::isrestart = true;
    pressByKeys("PlayButton");
    for (int i = 0; i < 600 && e().activeSceneName() != "MainGame"; ++i) step();
    ASSERT_EQ(e().activeSceneName(), "MainGame");
    for (int i = 0; i < 600 && !e().findObjectOfType<GameControll>(); ++i) step();
    ASSERT_TRUE(e().findObjectOfType<GameControll>());
    step(30);
    // The board takes the arrows; Tab reaches the pause button beside it.
    EXPECT_TRUE(ring().worldFocused());
    EXPECT_GE(everyControlReached("board"), 1u);
    // Escape pauses; the pause panel's buttons are the ring's now.
    while (!ring().worldFocused()) key(engine::Key::kTab);
    pressBack();
    step();
    ASSERT_TRUE(GameControll::isPause);
    EXPECT_EQ(everyControlReached("pause"), 4u);
    pressByKeys("Menu");
    step(3);
    MainGame::isrestart = false;
    EXPECT_EQ(e().activeSceneName(), "Map");
}

TEST_F(KeyboardWalkTest, EveryOtherScreenIsReachedByKeyboard) {
    for (const char* scene : {"Options", "Crypto", "Withdraw"}) {
        e().loadSceneNow(scene);
        step(3);
        EXPECT_GT(everyControlReached(scene), 0u) << scene;
    }
}

}  // namespace maptest
