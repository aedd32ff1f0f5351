// The level map: cards, their locks and rewards, the shop and its boosters.
#include "MapFixture.h"
#include "game/board/BoardGeometry.h"
#include "game/levels/BuyControll.h"
#include "game/levels/MissionViewDown.h"
#include "game/records/PlayerPrefsControll.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollBar.h"

namespace maptest {
namespace {

// Checks the level map by putting progress, gold or a network choice in place first, then opening
// the map and reading the cards and the shop that come up. Tests that reach the shop click card 1
// and step a frame before looking up a booster by its object name. A purchase is checked on both
// sides: the gold left in PlayerPrefsControll and the effect in GameData, which carries over when
// the map is opened again. The last test needs no map and drives one component on a bare object.
class MapTest : public MapFixture {};

// A level counts as open when the button on its card's own object takes presses. The card is
// dereferenced unchecked, so the map must be up before this is called.
bool open(MapTest& t, int level) {
    auto* b = t.levelCard(level)->gameObject().getComponent<engine::Button>();
    return b->interactable();
}

TEST_F(MapTest, AFreshStoreOpensOnlyLevelOneAndAWinOpensTheNext) {
    showMap(openMap());
    EXPECT_TRUE(open(*this, 1));
    EXPECT_FALSE(open(*this, 2));
    EXPECT_FALSE(open(*this, 50));
    auto* node = levelCard(2)->gameObject().getComponent<LevelShow>()->play;
    EXPECT_EQ(node->sprite()->name(), "levelNodeLocked");

    // The win is stored before the map is opened again, so the second round of checks reads cards
    // set up with it. Winning level 1 must open level 2 and no further.
    PlayerPrefsControll::SaveLevel(1);
    showMap(openMap());
    EXPECT_TRUE(open(*this, 2));
    EXPECT_FALSE(open(*this, 3));
}

TEST_F(MapTest, CardsShowTheirMissions) {
    showMap(openMap());
    // Level 1 is a score level, level 2 collects one kind, level 5 two kinds.
    engine::SceneObject& one = levelCard(1)->gameObject();
    EXPECT_EQ(textOf(&one, "Target"), "Target:\n4100");
    EXPECT_FALSE(childShown(&one, "Keo0"));
    EXPECT_EQ(textOf(&one, "Number"), "1");

    // A card with one kind to collect uses the slot Keo0; a card with two leaves Keo0 hidden and
    // uses Keo1 and Keo2, as level 5 shows below.
    engine::SceneObject& two = levelCard(2)->gameObject();
    EXPECT_FALSE(childShown(&two, "Target"));
    ASSERT_TRUE(childShown(&two, "Keo0"));
    EXPECT_EQ(textOf(two.findChild("Keo0"), "Count"), "54");
    EXPECT_EQ(two.findChild("Keo0")->getComponent<engine::Image>()->sprite()->name(), "Ngo");

    engine::SceneObject& five = levelCard(5)->gameObject();
    EXPECT_FALSE(childShown(&five, "Keo0"));
    ASSERT_TRUE(childShown(&five, "Keo1") && childShown(&five, "Keo2"));
    EXPECT_EQ(textOf(five.findChild("Keo1"), "Count"), "53");
    EXPECT_EQ(textOf(five.findChild("Keo2"), "Count"), "53");
    EXPECT_EQ(five.findChild("Keo1")->getComponent<engine::Image>()->sprite()->name(), "Dua");
    EXPECT_EQ(five.findChild("Keo2")->getComponent<engine::Image>()->sprite()->name(), "Dau");
}

TEST_F(MapTest, OnlyAHighScoreAboveZeroIsShown) {
    // Level 3 gets a score and level 4 none, so the same map shows both cases: a number, and an
    // empty label rather than "0".
    PlayerPrefsControll::SaveHigh(3, 5120);
    showMap(openMap());
    EXPECT_EQ(textOf(&levelCard(3)->gameObject(), "High"), "5120");
    EXPECT_EQ(textOf(&levelCard(4)->gameObject(), "High"), "");
}

TEST_F(MapTest, WithoutTheNetworkRecordACardHasNoRewardAndStillPlays) {
    // Declared before the binding that points to it, so it is destroyed after it. The list stays
    // empty, which means the lookup of "LTC" finds nothing.
    Networks networks;
    ChainDirectory::Binding list(&networks);  // a list without the chosen network
    engine::Prefs::setString("SELECTED_CHAIN", "LTC");
    auto& menu = openMap();
    showMap(menu);
    LevelControll* card = levelCard(1);
    EXPECT_EQ(card->rewardLabel(), nullptr);
    // Pressing the card must still set the level, its time and its mission and open the shop, so
    // none of these may depend on a reward being known.
    card->gameObject().getComponent<engine::Button>()->press();
    step();
    EXPECT_EQ(GameData::Level, 1);
    EXPECT_EQ(GameData::TimePlay, 90);
    EXPECT_EQ(GameData::MissionType, GameData::MISSIONTYPE::SCORE);
    EXPECT_TRUE(menu.Shop.get()->activeSelf());
}

TEST_F(MapTest, TheRewardLabelShowsTheAmountAndTheLogo) {
    Networks networks;
    ChainAvalaible ltc;
    ltc.symbol = "LTC";
    ltc.decimals = 8;
    // Counted in the coin's smallest unit: with 8 decimals, 1000 stands for 0.00001000 before the
    // level's factors are applied.
    ltc.baseReward = 1000;
    networks.chains.push_back(ltc);
    ChainDirectory::Binding list(&networks);
    Online online;
    engine::Reachability::Binding connection(&online);
    engine::Prefs::setString("SELECTED_CHAIN", "LTC");
    showMap(openMap());
    engine::SceneObject* label = levelCard(2)->rewardLabel();
    ASSERT_NE(label, nullptr);
    // 1000 / 10^8 x 2 x 1.25 (medium).
    EXPECT_EQ(textOf(label, "Amount"), "Rewards: +0.00002500");
    // The symbol "LTC" leads to a resource name in lower case, and the comparison is by sprite
    // identity, not by name.
    EXPECT_EQ(label->findChild("Logo")->getComponent<engine::Image>()->sprite(),
              e().resources().get<engine::Sprite>("CryptoLogo/ltc"));
    EXPECT_FLOAT_EQ(label->transform().localPosition().y, -55.0f);
}

TEST_F(MapTest, ATimeBoosterForExactlyItsPriceLeavesNoGold) {
    // Exactly the price, the edge where a strict "more than" comparison would refuse the sale: 150
    // - 150 leaves 0.
    PlayerPrefsControll::SaveGold(150);
    auto& menu = openMap();
    showMap(menu);
    levelCard(1)->OnClick();
    step();
    auto* time = obj("ExtraSeconds")->getComponent<BuyControll>();
    // Guards the premise: at another price the gold above would no longer be the exact amount, and
    // the checks below would prove something else.
    ASSERT_EQ(time->price, 150);
    time->myBut->press();
    step();
    EXPECT_EQ(PlayerPrefsControll::GetGold(), 0);
    EXPECT_EQ(GameData::TimePlus, 10);
    EXPECT_FALSE(time->myBut->interactable());
    EXPECT_EQ(time->buy->sprite()->name(), "buttonWideDisabled");
    EXPECT_EQ(time->info->text(), I18n::withValue("extra_time_does", "10"));
}

TEST_F(MapTest, AWonLevelsCardShowsItsBestStarsAndAnUnwonOneNone) {
    PlayerPrefsControll::SaveLevel(3);
    PlayerPrefsControll::SaveStars(3, 2);
    // Level 4 gets a win but no stars record, so its card must have the row with nothing lit.
    PlayerPrefsControll::SaveLevel(4);  // won before stars were kept
    showMap(openMap());
    // Returns -1 when the card has no star row at all and otherwise the number of lit stars, so
    // that "no row" and "a row of unlit stars" stay separate results.
    auto lit = [&](int level) {
        engine::SceneObject* row = levelCard(level)->gameObject().findChild("Stars");
        if (!row) return -1;
        int n = 0;
        for (engine::SceneObject* star : row->children()) {
            n += star->getComponent<engine::Image>()->sprite()->name() == "iconStar" ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(lit(3), 2);
    EXPECT_EQ(lit(4), 0);
    EXPECT_EQ(lit(5), -1) << "a level not won has no stars to show";
}

TEST_F(MapTest, TooLittleGoldSaysSoForTwoSeconds) {
    // One short of the price: the purchase of the same booster in the next test takes 500 down to
    // 400, so it costs 100.
    PlayerPrefsControll::SaveGold(99);
    showMap(openMap());
    levelCard(1)->OnClick();
    step();
    auto* x2 = obj("DoublePoints")->getComponent<BuyControll>();
    x2->myBut->press();
    step();
    EXPECT_EQ(x2->info->text(), I18n::Fields()["you_dont_have_enough"]);
    EXPECT_EQ(PlayerPrefsControll::GetGold(), 99);
    EXPECT_FALSE(GameData::X2);
    EXPECT_TRUE(x2->myBut->interactable());
    // Just past the two seconds the refusal stays up, after which the label must return to the
    // booster's description.
    wait(2.1f);
    EXPECT_EQ(x2->info->text(), I18n::Fields()["double_points_does"]) << "back to what the booster does";
}

TEST_F(MapTest, DoublePointsCannotBeBoughtTwiceBeforePlaying) {
    PlayerPrefsControll::SaveGold(500);
    showMap(openMap());
    levelCard(1)->OnClick();
    step();
    // Buying sets GameData::X2, which is not part of the scene and is still set when the map is
    // opened again below.
    obj("DoublePoints")->getComponent<BuyControll>()->myBut->press();
    step();
    EXPECT_TRUE(GameData::X2);
    EXPECT_EQ(PlayerPrefsControll::GetGold(), 400);

    // Back to the map later in the run, before any level was played.
    showMap(openMap());
    levelCard(1)->OnClick();
    step();
    auto* again = obj("DoublePoints")->getComponent<BuyControll>();
    EXPECT_FALSE(again->myBut->interactable());
    EXPECT_EQ(again->buy->sprite()->name(), "buttonWideDisabled");

    // Starting a board is what ends the purchase, so this stands in for playing a level;
    // afterwards the shop must offer the booster again.
    GameData::prepareLevel(BoardGeometry::kRows, BoardGeometry::kCellSize);  // a board started and used the booster
    showMap(openMap());
    levelCard(1)->OnClick();
    step();
    EXPECT_TRUE(obj("DoublePoints")->getComponent<BuyControll>()->myBut->interactable());
}

TEST_F(MapTest, PlayWaitsOnePointFourSecondsThenLoadsTheBoard) {
    showMap(openMap());
    levelCard(1)->OnClick();
    step();
    button("PlayButton")->press();
    EXPECT_TRUE(obj("Loading") != nullptr);
    // The two waits bracket the delay of 1.4 seconds: at 1.35 the map must still be active, and at
    // 1.55 the board must have been loaded.
    wait(1.35f);
    EXPECT_EQ(e().activeSceneName(), "Map");
    wait(0.2f);
    EXPECT_EQ(e().activeSceneName(), "MainGame");
}

TEST_F(MapTest, TheDownArrowGreysOnlyAtTheVeryBottom) {
    auto& o = e().createObject("Arrow");
    auto& bar = o.addComponent<engine::ScrollBar>();
    auto& image = o.addComponent<engine::Image>();
    auto& mvd = o.addComponent<MissionViewDown>();
    // Both links are set before the first step, since the component reads the bar and colours the
    // image while frames run.
    mvd.scrollbar = &bar;
    mvd.down = &image;
    bar.setValue(0.0f);
    step();
    EXPECT_EQ(image.color(), (engine::Color{0.5f, 0.5f, 0.5f, 1.0f}));
    // A value barely above zero must already give white, so the comparison with the bottom has to
    // be exact; a tolerance of, say, 0.001 would keep the arrow grey here.
    bar.setValue(0.0001f);
    step();
    EXPECT_EQ(image.color(), engine::Color::white());
}

}  // namespace
}  // namespace maptest
