// Our interstitial card in the game's look: the coming levels as cards with their
// missions, and the close button that counts down on itself before it shows its cross.
#include <gtest/gtest.h>

#include <string>

#include "game/scenes/GameAssets.h"
#include "game/scenes/HouseAdCard.h"
#include "game/state/GameData.h"
#include "game/ui/I18n.h"
#include "platform/services/HouseAdService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/FixedReachability.h"
#include "support/OffscreenFixture.h"

namespace {

// Drives the ad service by hand and inspects the card it puts up, with no real network behind it.
// SetUp brings up the engine, then the assets, then a service whose card look is
// HouseAdCard::build; show() loads and shows a placement and hands back the card's root. The tests
// set GameData::Level before show() where the level matters, then find children by name and
// compare their texts. TearDown drops the service before the engine it was built on.
class HouseAdCardTest : public testsupport::OffscreenFixture {
  protected:
    void SetUp() override {
        GameData::resetForTests();
        openEngine();
        GameAssets::load(e());
        // The 3.0f is the countdown in seconds, which is why the close button is expected to start
        // at "3".
        ads = std::make_unique<engine::HouseAdService>(e(), engine::HouseAdService::Options{0.0f, 3.0f, true});
        ads->setCardLook(HouseAdCard::build);
        ads->initialize("game", false, nullptr);
    }
    void TearDown() override {
        ads.reset();
        closeEngine();
        GameData::resetForTests();
    }
    // Passes no listeners, so nothing reports the end of the load; two frames are stepped instead
    // before showing. It throws because a function returning a reference cannot use ASSERT, and
    // the exception still fails the test.
    engine::SceneObject& show() {
        ads->load("Interstitial_Android", nullptr);
        step(2);
        ads->show("Interstitial_Android", nullptr);
        engine::SceneObject* card = ads->cardObject();
        if (!card) throw std::runtime_error("no card shown");
        return *card;
    }
    static std::string textOf(engine::SceneObject* o, const char* child) {
        engine::SceneObject* c = o ? o->findDescendant(child) : nullptr;
        auto* t = c ? c->getComponent<engine::Text>() : nullptr;
        return t ? t->text() : "<none>";
    }

    testsupport::FixedReachability net;
    engine::Reachability::Binding netBinding{&net};
    std::unique_ptr<engine::HouseAdService> ads;
};

TEST_F(HouseAdCardTest, ShowsTheNextThreeLevelsWithTheirMissions) {
    GameData::Level = 1;  // level 2 collects one kind, 3 and 4 are scores
    engine::SceneObject& card = show();
    engine::SceneObject* panel = card.findChild("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(textOf(panel, "Heading"), I18n::Fields()["next_levels"]);
    // With Level at 1 the cards run from Level + 1 to Level + 3, so 2, 3 and 4 exist while 1 and 5
    // must not.
    for (int n : {2, 3, 4}) EXPECT_NE(panel->findChild("Levels/Level" + std::to_string(n)), nullptr) << n;
    EXPECT_EQ(panel->findChild("Levels/Level1"), nullptr);
    EXPECT_EQ(panel->findChild("Levels/Level5"), nullptr);
    engine::SceneObject* second = panel->findChild("Levels/Level2");
    EXPECT_EQ(textOf(second, "Number"), "2");
    EXPECT_NE(second->findChild("Goal"), nullptr) << "a collection level shows its candy";
    EXPECT_EQ(textOf(second->findChild("Goal"), "Count"), "54");
    EXPECT_EQ(textOf(panel->findChild("Levels/Level3"), "Target"), I18n::Fields()["target"] + ": 4650");
    EXPECT_EQ(textOf(second, "Time"), "90");
}

TEST_F(HouseAdCardTest, TheCloseButtonCountsDownOnItselfThenShowsItsCross) {
    engine::SceneObject& card = show();
    engine::SceneObject* close = card.findChild("Close");
    ASSERT_NE(close, nullptr);
    auto* button = close->getComponent<engine::Button>();
    engine::SceneObject* cross = close->findChild("Icon");
    // The texts are read at 0, 1 and 2 seconds, each before its wait, so the third wait ends at 3
    // seconds.
    for (const char* expected : {"3", "2", "1"}) {
        EXPECT_EQ(textOf(close, "Countdown"), expected);
        EXPECT_TRUE(close->activeInHierarchy());
        EXPECT_FALSE(button->interactable());
        EXPECT_FALSE(cross->activeSelf());
        wait(1.0f);
    }
    // One frame more, so the result does not hang on the summed frame times landing exactly on 3
    // seconds.
    step();
    EXPECT_EQ(textOf(close, "Countdown"), "");
    EXPECT_TRUE(cross->activeSelf());
    EXPECT_TRUE(button->interactable());
    button->press();
    step(2);
    EXPECT_FALSE(ads->cardShowing());
}

TEST_F(HouseAdCardTest, AfterTheLastLevelTheCardSaysEveryLevelIsWon) {
    GameData::Level = 50;
    engine::SceneObject& card = show();
    EXPECT_EQ(textOf(card.findChild("Panel"), "AllWon"), I18n::Fields()["all_levels_won"]);
    EXPECT_EQ(card.findChild("Panel")->findChild("Levels/Level51"), nullptr);
}

}  // namespace
