/*
 * Drives the end-of-level panel through wins, failures and withheld payments, and checks what it
 * shows, stores, logs and plays. A test sets the mission and score in the static GameData,
 * endLevel() loads the cut-down scene and activates the panel, and wait() carries it past the
 * one-second pause after which it judges the level. Results are then read from the panel's fields,
 * the in-memory preference store, the log and the sound counters. GameData, the log and the sound
 * counters outlast a scene load, so tests that loop reset them or compare with a count taken
 * beforehand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/board/BoardFixture.h"
#include "game/board/MainGame.h"
#include "game/levels/PanelGameOver.h"
#include "game/records/Coordinator.h"
#include "game/records/GoldTable.h"
#include "game/records/PlayerPrefsControll.h"
#include "game/records/PrefKeys.h"
#include "game/records/RecordsFixture.h"
#include "game/records/WinReports.h"
#include "game/records/WithheldRewards.h"
#include "game/scenes/GameWiring.h"
#include "game/scenes/MainGameScene.h"
#include "game/state/SceneIds.h"
#include "game/ui/I18n.h"
#include "game/ui/ShareButton.h"
#include "platform/services/HouseAdService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"

namespace {

using engine::Log;
using engine::Prefs;
using engine::text::Decimal;
using Clip = SoundController::CLIP;

// The board scene cut down to its end-of-level panel, on a store, a network list, a
// connection and our own ad service that belong to the test.
class PanelGameOverTest : public boardtest::BoardFixture {
  protected:
    // Leaves a level that is won by default: level 3 with a score of 1000 against a target of
    // 1000, which is worth one star. A test that needs another ending changes only what differs.
    // The culture is pinned because the tests compare amounts written with a decimal point, such
    // as "+0.00000375".
    void SetUp() override {
        BoardFixture::SetUp();
        engine::text::Culture::setCurrent("en_US");
        ads = std::make_unique<engine::HouseAdService>(e(), engine::HouseAdService::Options{0.0f, 0.5f, false});
        adsBinding.emplace(ads.get());
        GameWiring::install();
        ChainAvalaible ltc;
        ltc.symbol = "LTC";
        ltc.unitName = "LTC";
        ltc.decimals = 8;
        ltc.baseReward = 100.0f;
        directory.chains = {ltc};
        Prefs::setString(PrefKeys::kSelectedChain, "LTC");

        // The panel starts inactive, as endLevel() and the replay test expect; activating it is
        // what starts the ending.
        e().scenes().add(SceneIds::kMainGame.index, SceneIds::kMainGame.name, [](engine::Engine& en) {
            auto& canvas = engine::ui::canvas(en, "Canvas");
            MainGameScene::buildPanelGameOver(en, canvas).setActive(false);
        });
        e().scenes().add(1, "Map", [](engine::Engine& en) { en.createObject("map"); });
        GameData::Level = 3;
        GameData::MissionType = GameData::MISSIONTYPE::SCORE;
        GameData::TargetScore = 1000;
        GameData::Score = 1000;
        MainGame::isrestart = false;
    }
    // The binding holds a pointer to the ad service, so it is released before the service is
    // destroyed. The static flags and the culture are put back because they would otherwise carry
    // over into the next test in the same process.
    void TearDown() override {
        WinReports::resetForTests();
        adsBinding.reset();
        ads.reset();
        BoardFixture::TearDown();
        GameControll::isGameOver = false;
        MainGame::isrestart = false;
        engine::text::Culture::setCurrent("");
    }

    // Opens the board scene and runs out its clock: the panel comes up as the board
    // controller brings it up.
    PanelGameOver& endLevel() {
        // Loading the scene anew gives each call a fresh panel that has not judged yet. The
        // reference returned belongs to that scene, so a test must fetch a new one after another
        // load. The mission and score have to be in GameData before the panel's pause runs out.
        e().loadSceneNow(SceneIds::kMainGame.name);
        step();
        GameControll::isGameOver = true;
        // Reached through its parent, because e().find() does not return the panel while it is
        // inactive; the replay test relies on that.
        engine::SceneObject* panel = e().find("Canvas")->findChild("PanelGameOver");
        panel->setActive(true);
        return *panel->getComponent<PanelGameOver>();
    }
    int plays(Clip clip) { return SoundController::Intance->timesPlayed(clip); }
    // Counts whole lines that are equal to the text, so a longer line that merely contains it is
    // not counted. That makes "exactly once" checks possible.
    static int linesWith(const std::string& line) {
        const auto lines = Log::lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    static std::string textIn(engine::SceneObject* o) {
        auto* t = o ? o->getComponentInChildren<engine::Text>(true) : nullptr;
        return t ? t->text() : "<none>";
    }
    // Looks at the whole chain of parents, so a part that is active itself but sits under a hidden
    // parent counts as hidden. A null object counts as hidden too.
    static bool shown(engine::SceneObject* o) { return o && o->activeInHierarchy(); }
    static bool shown(engine::Button* b) { return b && b->gameObject().activeInHierarchy(); }
    // Sets a collection mission with what was collected: got1 belongs to the first goal and got2
    // to the second. With a single goal, got2 has no goal to be measured against.
    static void collection(std::vector<GameData::Collection> goals, int got1, int got2) {
        GameData::MissionType = GameData::MISSIONTYPE::COLLECTION;
        GameData::KeoCollection = std::make_shared<std::vector<GameData::Collection>>(std::move(goals));
        GameData::NumKeo1 = got1;
        GameData::NumKeo2 = got2;
    }

    // The store, list and status are declared before the bindings that point at them. Members are
    // destroyed in reverse order, so each binding is gone before its target. The bindings are also
    // in place before SetUp() runs, so the preferences it writes land in this store.
    engine::MemoryPreferenceStore store;
    ListDirectory directory;
    SetStatus net;
    Prefs::Binding storeBinding{&store};
    ChainDirectory::Binding directoryBinding{&directory};
    engine::Reachability::Binding netBinding{&net};
    std::unique_ptr<engine::HouseAdService> ads;
    std::optional<engine::AdService::Binding> adsBinding;
};

TEST_F(PanelGameOverTest, MissionsAreJudgedWithTheTargetAndEveryCollectionGoalIncluded) {
    using K = GameData::KEOCOLLECTION;
    // In a score row got1 is the score, while got2 and goals are unused; in the other rows got1
    // and got2 are the counts for the goals in order.
    struct Case {
        const char* what;
        bool score;
        int got1, got2;
        std::vector<GameData::Collection> goals;
        bool won;
    };
    // The pairs sit on both sides of the limit: 1000 of 1000 wins and 999 fails. With goals of 12
    // and 8, collecting 12 and 7 fails, since a complete first goal does not make up for the
    // second.
    const std::vector<Case> cases = {
        {"score equal to the target", true, 1000, 0, {}, true},
        {"score one below the target", true, 999, 0, {}, false},
        {"one kind, just enough", false, 12, 0, {{K::DAU, 12}}, true},
        {"one kind, one short", false, 11, 0, {{K::DAU, 12}}, false},
        {"two kinds, first short by one", false, 11, 8, {{K::DAU, 12}, {K::OT, 8}}, false},
        {"two kinds, second short", false, 12, 7, {{K::DAU, 12}, {K::OT, 8}}, false},
        {"two kinds, both complete", false, 12, 8, {{K::DAU, 12}, {K::OT, 8}}, true},
        {"two kinds, both over", false, 30, 9, {{K::DAU, 12}, {K::OT, 8}}, true},
    };
    for (const Case& c : cases) {
        if (c.score) {
            GameData::MissionType = GameData::MISSIONTYPE::SCORE;
            GameData::Score = c.got1;
        } else {
            collection(c.goals, c.got1, c.got2);
        }
        EXPECT_EQ(GameData::missionFulfilled(), c.won) << c.what;
    }
}

TEST_F(PanelGameOverTest, StarsComeFromHowFarPastTheMissionTheWeakestGoalDeciding) {
    using K = GameData::KEOCOLLECTION;
    // Laid out like the cases of the mission test, with the expected stars in place of the
    // verdict.
    struct Case {
        const char* what;
        bool score;
        int got1, got2;
        std::vector<GameData::Collection> goals;
        int stars;
    };
    // The steps are 1, 1.25 and 1.5 times the goal: against 1000, a score of 1249 still gives one
    // star, 1250 gives two and 1500 three. With two goals the lower ratio counts: 30 of 12 is 2.5
    // but 8 of 8 is only 1, so the result is one star. Falling short of either goal gives none.
    const std::vector<Case> cases = {
        {"score short of the target", true, 999, 0, {}, 0},
        {"score on the target", true, 1000, 0, {}, 1},
        {"score just under a quarter more", true, 1249, 0, {}, 1},
        {"score a quarter more", true, 1250, 0, {}, 2},
        {"score half as much again", true, 1500, 0, {}, 3},
        {"score far past", true, 90000, 0, {}, 3},
        {"one kind, just enough", false, 12, 0, {{K::DAU, 12}}, 1},
        {"one kind, half again", false, 18, 0, {{K::DAU, 12}}, 3},
        {"two kinds, the second holds back", false, 30, 8, {{K::DAU, 12}, {K::OT, 8}}, 1},
        {"two kinds, both a quarter more", false, 15, 10, {{K::DAU, 12}, {K::OT, 8}}, 2},
        {"two kinds, one short", false, 30, 7, {{K::DAU, 12}, {K::OT, 8}}, 0},
    };
    for (const Case& c : cases) {
        if (c.score) {
            GameData::MissionType = GameData::MISSIONTYPE::SCORE;
            GameData::Score = c.got1;
        } else {
            collection(c.goals, c.got1, c.got2);
        }
        // judgeStars() is static and works from GameData alone, so no scene has to be loaded for
        // these rows.
        EXPECT_EQ(PanelGameOver::judgeStars(), c.stars) << c.what;
    }
}

TEST_F(PanelGameOverTest, AWinShowsItsStarsPaysTheirGoldAndNeverLowersTheLevelsBest) {
    // Starting from a balance other than zero shows that the reward is added to the gold and does
    // not replace it.
    PlayerPrefsControll::SaveGold(5);
    struct Round {
        int score;
        int shownStars;
        int keptStars;
        int gold;
    };
    // The second round is a weaker win of the same level: it shows one star and pays 10 for it,
    // while the stored best stays at three. Gold therefore runs 5, 35, 45.
    for (const Round r : {Round{1500, 3, 3, 5 + 30}, Round{1000, 1, 3, 5 + 30 + 10}}) {
        GameData::Score = r.score;
        PanelGameOver& panel = endLevel();
        wait(1.5f);
        ASSERT_TRUE(shown(panel.starsRow));
        int lit = 0;
        // All the star images are there whatever the result; a lit one is recognised by its
        // sprite.
        for (engine::Image* star : panel.stars) lit += star->sprite() == panel.starOn ? 1 : 0;
        EXPECT_EQ(lit, r.shownStars) << "score " << r.score;
        // The gold follows the stars of this round, not the best stored for the level: the second
        // round shows the amount for one star, although three are kept.
        EXPECT_EQ(panel.goldEarned->text(), "+" + std::to_string(GoldTable::goldFor(r.shownStars)));
        EXPECT_EQ(PlayerPrefsControll::GetStars(3), r.keptStars);
        EXPECT_EQ(PlayerPrefsControll::GetGold(), r.gold) << "paid once, however long the panel stays";
        // Leaving for the map drops the finished panel, and the static flag is cleared before the
        // next frame so that the following round does not begin as already over.
        e().loadSceneNow("Map");
        GameControll::isGameOver = false;
        step();
    }
    // A failed level shows no stars and pays nothing.
    GameData::Score = 10;
    PanelGameOver& failed = endLevel();
    wait(1.5f);
    EXPECT_FALSE(shown(failed.starsRow));
    EXPECT_FALSE(shown(failed.goldRow));
    // Still 45, the sum after the two wins, so the failed round added nothing.
    EXPECT_EQ(PlayerPrefsControll::GetGold(), 5 + 30 + 10);
    EXPECT_EQ(PlayerPrefsControll::GetStars(3), 3);
}

TEST_F(PanelGameOverTest, ATwoKindCollectionShowsBothCandiesWithTheirCounts) {
    using K = GameData::KEOCOLLECTION;
    // The first goal is met and the second is one short, so a single setup covers both count
    // labels and the failure verdict.
    collection({{K::DAU, 12}, {K::OT, 8}}, 12, 7);
    GameData::Keo1 = GameAssets::sprite(e(), "art/candy/Dau");
    GameData::Keo2 = GameAssets::sprite(e(), "art/candy/Ot");
    PanelGameOver& panel = endLevel();
    wait(1.2f);
    ASSERT_TRUE(shown(panel.keo1) && shown(panel.keo2));
    // The target label belongs to score missions; in a collection the candies with their counts
    // take its place.
    EXPECT_FALSE(shown(panel.Target));
    EXPECT_EQ(textIn(panel.keo1), "12/12");
    EXPECT_EQ(textIn(panel.keo2), "7/8");
    EXPECT_EQ(panel.keo2->getComponent<engine::Image>()->sprite(), GameData::Keo2);
    EXPECT_EQ(textIn(panel.ThongBao), "Level 3 failed");
    EXPECT_FALSE(panel.latestWonTheRound);
}

// The card holds what its ending shows and nothing more: no two shown parts touch,
// all lie inside the card, the card ends right under its last row, and the rows of
// goals and of round buttons are centred on what they show.
TEST_F(PanelGameOverTest, TheCardFitsItsEndingWithNothingTouching) {
    using K = GameData::KEOCOLLECTION;
    struct Case {
        const char* what;
        int goals;  // 0: a score mission
        bool won;
    };
    // The outcomes differ in which parts they show, so the layout is measured again for each
    // combination, on a fresh panel.
    for (const Case c : {Case{"score, won", 0, true}, Case{"score, failed", 0, false}, Case{"two goals, won", 2, true},
                         Case{"two goals, failed", 2, false}, Case{"one goal, won", 1, true}}) {
        SCOPED_TRACE(c.what);
        if (c.goals == 0) {
            GameData::MissionType = GameData::MISSIONTYPE::SCORE;
            GameData::Score = c.won ? 1000 : 10;
        } else {
            std::vector<GameData::Collection> goals{{K::DAU, 53}};
            if (c.goals == 2) goals.push_back({K::OT, 53});
            // Large numbers make the count labels wide, as in "153/53", which is where
            // neighbouring parts would first run into each other.
            collection(goals, c.won ? 153 : 12, c.won ? 168 : 40);
            GameData::Keo1 = GameAssets::sprite(e(), "art/candy/Dau");
            GameData::Keo2 = GameAssets::sprite(e(), "art/candy/Ot");
        }
        PanelGameOver& panel = endLevel();
        wait(1.5f);
        ASSERT_EQ(panel.latestWonTheRound, c.won);

        // Rectangles are taken in canvas coordinates, so parts with different parents can be
        // compared directly.
        auto rectOf = [](engine::SceneObject* o) { return o->getComponent<engine::RectTransform>()->canvasRect(); };
        // The smallest rectangle around both. The width is the larger right edge minus the smaller
        // left edge: spans 0 to 10 and 5 to 20 join into 0 to 20.
        auto join = [](engine::RectF a, engine::RectF b) {
            const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
            return engine::RectF{x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
        };
        // Each shown part with what hangs off it: a goal's count, a button's caption.
        std::vector<std::pair<std::string, engine::RectF>> parts;
        // Hidden parts are skipped, so the list holds just what the player sees. A child label may
        // reach outside its parent's rectangle, so it is joined in before the overlap checks.
        auto add = [&](const std::string& name, engine::SceneObject* o) {
            if (!shown(o)) return;
            engine::RectF r = rectOf(o);
            for (const char* child : {"Count", "Caption"}) {
                if (engine::SceneObject* x = o->findChild(child)) r = join(r, rectOf(x));
            }
            parts.emplace_back(name, r);
        };
        add("stars", panel.starsRow);
        add("gold", panel.goldRow);
        add("score", panel.Score);
        add("target", panel.Target);
        add("keo1", panel.keo1);
        add("keo2", panel.keo2);
        add("rewards", panel.gameObjectPrefabRewards);
        add("next", &panel.Next->gameObject());
        add("replay", &panel.ReplayWenFailed->gameObject());
        add("map", &panel.Cancel->gameObject());
        add("replayWin", &panel.ReplayWenWin->gameObject());
        add("share", &panel.shareButton->gameObject());
        // Guards the checks below against passing on an incomplete list. A win has eight parts
        // besides its goals: stars, gold, score, rewards, next, map, replay and share. A failure
        // has four: score, replay, map and share. A score mission adds its target label and a
        // collection adds one part per goal, so a won level with two goals has ten.
        ASSERT_EQ(parts.size(), static_cast<std::size_t>((c.goals ? c.goals : 1) + (c.won ? 8 : 4)));

        const engine::RectF card = rectOf(panel.BG_GameOver);
        // Starts at the top edge and is lowered to the bottom of the lowest part; y grows upwards
        // here.
        float lowest = card.y + card.h;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const auto& [name, r] = parts[i];
            EXPECT_TRUE(r.x >= card.x && r.x + r.w <= card.x + card.w && r.y >= card.y && r.y + r.h <= card.y + card.h)
                << name << " leaves the card";
            lowest = std::min(lowest, r.y);
            // Comparing only with earlier parts visits each pair once and never compares a part
            // with itself.
            for (std::size_t j = 0; j < i; ++j) {
                const auto& [other, q] = parts[j];
                // Two parts are apart if a gap of at least 8 units separates them on one axis;
                // they may overlap freely on the other. Parts in the same row pass by their
                // horizontal gap, parts in different rows by their vertical one.
                const bool apart =
                    r.x + r.w + 8 <= q.x || q.x + q.w + 8 <= r.x || r.y + r.h + 8 <= q.y || q.y + q.h + 8 <= r.y;
                EXPECT_TRUE(apart) << name << " touches " << other;
            }
        }
        EXPECT_LT(lowest - card.y, 60.0f) << "a band left empty at the foot of the card";

        const float middle = card.x + card.w / 2;
        // The midpoint between the leftmost and rightmost edges of the named parts that are shown.
        // Names that are absent are ignored, so the same list of round buttons serves a failure,
        // where replayWin is hidden. If no name matched, the result would be 0, which is why the
        // goals are checked only when there are some.
        auto centreOf = [&](std::initializer_list<const char*> names) {
            float left = 1e9f, right = -1e9f;
            for (const auto& [name, r] : parts) {
                for (const char* n : names) {
                    if (name == n) left = std::min(left, r.x), right = std::max(right, r.x + r.w);
                }
            }
            return (left + right) / 2;
        };
        if (c.goals) {
            EXPECT_NEAR(centreOf({"keo1", "keo2"}), middle, 12.0f) << "the goals are off centre";
        }
        EXPECT_NEAR(centreOf({"map", "replayWin", "share"}), middle, 2.0f) << "the round buttons are off centre";
        e().loadSceneNow("Map");
        GameControll::isGameOver = false;
        step();
    }
}

TEST_F(PanelGameOverTest, AWinLeftOpenIsPaidRecordedHeardAndAdvertisedOnce) {
    // A known balance before the win lets the test check the exact sum afterwards.
    Coordinator::setCryptoAmount("LTC", Decimal::parse("0.5"));
    PanelGameOver& panel = endLevel();
    // The frame that brings the panel up is drawn before the panel starts: it shows
    // no part of the card yet.
    EXPECT_FALSE(shown(panel.BG_GameOver));
    step();
    EXPECT_FALSE(shown(panel.BG_GameOver)) << "the panel waits a second before it judges";
    EXPECT_FALSE(shown(panel.Next));
    // Together with the earlier steps this passes the one-second mark, so the verdict and the
    // payment have just happened.
    wait(1.05f);
    ASSERT_TRUE(panel.rewardsApplied);
    // The record is written once: taken away again, no later refresh puts it back.
    ASSERT_TRUE(Prefs::hasKey("LEVEL3"));
    Prefs::deleteKey("LEVEL3");
    // Three more seconds of an open panel give a repeated payment, sound or ad the time to show up
    // in the counts below.
    wait(3.0f);

    // 100 / 10^8 x level 3 x 1.25 (medium): exactly what the box shows is added.
    EXPECT_EQ(textIn(&panel.rewardAmount->gameObject()), "+0.00000375");
    // Compared as a decimal, so the sum has to match to the last digit; the float kept for sharing
    // is checked separately further down.
    EXPECT_EQ(Coordinator::getCryptoAmount("LTC"), Decimal::parse("0.50000375"));
    EXPECT_FALSE(Prefs::hasKey("LEVEL3"));
    EXPECT_EQ(plays(Clip::WIN), 1);
    EXPECT_EQ(plays(Clip::FAIL), 0);
    EXPECT_EQ(linesWith("Showing Ad: Interstitial_Android"), 1);
    EXPECT_EQ(linesWith("Loading Ad: Interstitial_Android"), 1);
    EXPECT_TRUE(ads->cardShowing());
    EXPECT_EQ(linesWith("Level 3 ended: won, score 1000, collected 0/0"), 1);

    EXPECT_EQ(textIn(panel.ThongBao), "Level 3 completed");
    EXPECT_EQ(textIn(panel.Score), "Score: 1000");
    EXPECT_EQ(textIn(panel.Target), "Target\n1000");
    EXPECT_TRUE(shown(panel.gameObjectPrefabRewards));
    EXPECT_EQ(panel.rewardLogo->sprite(), e().resources().get<engine::Sprite>("CryptoLogo/ltc"));
    EXPECT_TRUE(shown(panel.Next) && shown(panel.ReplayWenWin) && shown(panel.Cancel));
    EXPECT_FALSE(shown(panel.ReplayWenFailed));
    EXPECT_FLOAT_EQ(panel.BG_GameOver->getComponent<engine::Image>()->fillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(e().find("PanelGameOver")->getComponent<engine::Image>()->color().a, 0.75f);
    EXPECT_TRUE(panel.latestWonTheRound);
    EXPECT_FLOAT_EQ(panel.latestEarnedMoney, 0.00000375f);
    ASSERT_TRUE(panel.latestActiveChain);
    EXPECT_EQ(panel.latestActiveChain->symbol, "LTC");
    EXPECT_EQ(PlayerPrefsControll::GetHigh(3), 1000);
    EXPECT_EQ(PlayerPrefsControll::GetBest(), 3);
}

TEST_F(PanelGameOverTest, AFailureLeftOpenPaysNothingAndIsHeardAndAdvertisedOnce) {
    Coordinator::setCryptoAmount("LTC", Decimal::parse("0.5"));
    // One point below the target, the closest possible failure.
    GameData::Score = 999;
    PanelGameOver& panel = endLevel();
    wait(4.0f);
    EXPECT_EQ(plays(Clip::FAIL), 1);
    EXPECT_EQ(plays(Clip::WIN), 0);
    EXPECT_EQ(linesWith("Showing Ad: Interstitial_Android"), 1);
    EXPECT_FALSE(panel.latestWonTheRound);
    EXPECT_EQ(panel.latestEarnedMoney, 0.0f);
    EXPECT_FALSE(panel.latestActiveChain);
    EXPECT_EQ(Coordinator::getCryptoAmount("LTC"), Decimal::parse("0.5"));
    // The records must be absent altogether, not merely zero: a failed level leaves no completion,
    // high score or best level behind.
    EXPECT_FALSE(Prefs::hasKey("LEVEL3"));
    EXPECT_FALSE(Prefs::hasKey("HIGH3"));
    EXPECT_FALSE(Prefs::hasKey(PlayerPrefsControll::BEST));
    EXPECT_EQ(textIn(panel.ThongBao), "Level 3 failed");
    EXPECT_TRUE(shown(panel.ReplayWenFailed));
    EXPECT_FALSE(shown(panel.Next) || shown(panel.ReplayWenWin) || shown(panel.gameObjectPrefabRewards));
    // The message is built from the three values that the panel keeps for sharing. After a failure
    // they are false, no chain and zero, which gives the text for a lost level followed by the
    // store link.
    EXPECT_EQ(ShareButton::composeMessage(panel.latestWonTheRound, panel.latestActiveChain, panel.latestEarnedMoney),
              I18n::Fields()["share_message_lost"] + " " + ShareButton::storeLink());

    // The verdict stands: a score that changes behind the open panel does not turn it.
    GameData::Score = 5000;
    wait(1.0f);
    EXPECT_EQ(textIn(panel.ThongBao), "Level 3 failed");
    EXPECT_FALSE(shown(panel.Next) || shown(panel.ReplayWenWin));
    EXPECT_TRUE(shown(panel.ReplayWenFailed));
    EXPECT_FALSE(Prefs::hasKey("LEVEL3"));
    EXPECT_EQ(plays(Clip::WIN), 0);
}

// The clock runs out while the points of a big clear are still on their way into the
// shown score: the panel judges the whole score, the same at any frame rate, and
// the panel, the high score and the records agree on it.
TEST_F(PanelGameOverTest, TheLevelIsJudgedOnItsWholeScoreAtAnyFrameRate) {
    // The target is set to exactly the points of this one clear, so losing a single point on the
    // way would turn the win into a failure.
    const int whole = GameControll::groupPoints(63, 10);
    for (int fps : {30, 60, 120}) {
        SCOPED_TRACE(fps);
        frameTime = 1.0f / static_cast<float>(fps);
        // Wipes the records of the previous frame rate; otherwise its completion and high score
        // would satisfy the checks for this one.
        store.deleteAll();
        e().loadSceneNow(SceneIds::kMainGame.name);
        engine::SceneObject* panelObject = e().find("Canvas")->findChild("PanelGameOver");
        nextKinds({}, boardtest::Tao);
        GameControll& b = board();
        // The panel is handed to the board controller, which has to bring it up itself when the
        // clock ends; unlike endLevel(), this test does not activate it.
        b.PanelGameOver = panelObject;
        GameData::Level = 3;
        GameData::MissionType = GameData::MISSIONTYPE::SCORE;
        GameData::TargetScore = whole;
        settle();
        // The sound counter keeps running across the three rates, so each pass expects one more
        // than it found.
        const int wins = plays(Clip::WIN);
        b.tapPiece(*b.Keos[4][3].get());
        // A single frame after the tap leaves the points still moving when the level is declared
        // over. Waiting longer would let them arrive and the case would no longer be tested.
        step();
        GameControll::isGameOver = true;
        wait(1.5f);
        PanelGameOver& panel = *panelObject->getComponent<PanelGameOver>();
        ASSERT_TRUE(panel.rewardsApplied);
        // Both halves matter: the judged score holds everything, and nothing is left pending that
        // could be added a second time.
        EXPECT_EQ(GameData::Score, whole);
        EXPECT_EQ(GameControll::Score, 0);
        EXPECT_EQ(textIn(panel.Score), "Score: " + std::to_string(whole));
        EXPECT_EQ(textIn(panel.ThongBao), "Level 3 completed");
        EXPECT_TRUE(panel.latestWonTheRound);
        EXPECT_TRUE(PlayerPrefsControll::LevelSuccess(3));
        EXPECT_EQ(PlayerPrefsControll::GetHigh(3), whole);
        EXPECT_EQ(plays(Clip::WIN), wins + 1);
        EXPECT_TRUE(shown(panel.Next) && shown(panel.ReplayWenWin));
        EXPECT_FALSE(shown(panel.ReplayWenFailed));
        GameControll::isGameOver = false;
    }
}

TEST_F(PanelGameOverTest, ALowerLevelOrScoreLeavesTheBestLevelAndTheHighScore) {
    // Both stored values are above what this win brings, 9 against level 7 and 5000 against 4000,
    // so overwriting either one would be noticed. The target of 3000 keeps it a win.
    PlayerPrefsControll::SetBest(9);
    PlayerPrefsControll::SaveHigh(7, 5000);
    GameData::Level = 7;
    GameData::Score = 4000;
    GameData::TargetScore = 3000;
    PanelGameOver& panel = endLevel();
    wait(2.0f);
    ASSERT_TRUE(panel.latestWonTheRound);
    EXPECT_EQ(PlayerPrefsControll::GetBest(), 9);
    EXPECT_EQ(PlayerPrefsControll::GetHigh(7), 5000);
    EXPECT_TRUE(PlayerPrefsControll::LevelSuccess(7));
}

TEST_F(PanelGameOverTest, WithoutAConnectionAWinPaysNothingButIsRecorded) {
    Coordinator::setCryptoAmount("LTC", Decimal::parse("0.5"));
    // The stored text is kept as it is, so the later comparison shows that the entry itself did
    // not change.
    const std::string before = Prefs::getString("LTC_AMOUNT");
    net.value = engine::Reachability::Status::kNoNameResolution;
    PanelGameOver& panel = endLevel();
    wait(2.0f);
    EXPECT_EQ(Prefs::getString("LTC_AMOUNT"), before);
    // Being offline gives a reward of zero, shown with the eight decimals of the network, and the
    // box stays visible. This differs from a withheld reward, where the box is hidden.
    EXPECT_EQ(textIn(&panel.rewardAmount->gameObject()), "+0.00000000");
    EXPECT_TRUE(PlayerPrefsControll::LevelSuccess(3));
    EXPECT_EQ(PlayerPrefsControll::GetBest(), 3);
    EXPECT_EQ(linesWith("Showing Ad: Interstitial_Android"), 1);
    EXPECT_TRUE(panel.latestWonTheRound);
    EXPECT_EQ(panel.latestEarnedMoney, 0.0f);
}

// With the service's ticket for the run, the win's report is kept beside its credit;
// without one (the ticket did not come) the win is paid as before and nothing is kept.
TEST_F(PanelGameOverTest, AWinWithTheRunsTicketKeepsItsReportBesideTheCredit) {
    for (const bool ticket : {true, false}) {
        SCOPED_TRACE(ticket ? "with a ticket" : "without one");
        // Also removes the chosen network written by SetUp(), which is why it has to be set again
        // before the win.
        store.deleteAll();
        Prefs::setString(PrefKeys::kSelectedChain, "LTC");
        Coordinator::setCryptoAmount("LTC", Decimal::parse("0.5"));
        // Starts the run first, because the ticket is issued for the number that currentRun()
        // returns.
        WinReports::levelStarted(3);
        if (ticket) WinReports::ticketIssued(WinReports::currentRun(), 3, "aaaaaaaaaaaaaaaaaaaaaaaa");
        endLevel();
        wait(3.0f);
        // The payment is the same with and without a ticket; only the stored report differs.
        EXPECT_EQ(Coordinator::getCryptoAmount("LTC"), Decimal::parse("0.50000375"));
        EXPECT_EQ(Prefs::getString("PENDING_WIN_REPORTS"),
                  ticket ? R"([{"level":3,"ticket":"aaaaaaaaaaaaaaaaaaaaaaaa"}])" : "");
    }
}

// The options' switch plays a level without its clock: the win is recorded, pays no
// coin, and the reward box says why.
TEST_F(PanelGameOverTest, AWinWithoutTheClockIsRecordedAndPaysNoCoin) {
    Coordinator::setCryptoAmount("LTC", Decimal::parse("0.5"));
    const std::string before = Prefs::getString("LTC_AMOUNT");
    // Set before the level ends, so that the panel finds it when it decides about the payment.
    Prefs::setInt("TIME_DISABLED", 1);
    PanelGameOver& panel = endLevel();
    wait(3.0f);
    EXPECT_EQ(Prefs::getString("LTC_AMOUNT"), before);
    EXPECT_TRUE(PlayerPrefsControll::LevelSuccess(3));
    EXPECT_EQ(PlayerPrefsControll::GetHigh(3), 1000);
    EXPECT_EQ(PlayerPrefsControll::GetBest(), 3);
    EXPECT_GE(PlayerPrefsControll::GetStars(3), 1);
    EXPECT_TRUE(shown(panel.gameObjectPrefabRewards));
    // The box stays open to carry the explanation: the reason takes the place of the amount and
    // the network's logo is hidden.
    EXPECT_EQ(textIn(panel.gameObjectPrefabRewards->findChild("Amount")), I18n::Fields()["no_coin_without_clock"]);
    EXPECT_FALSE(shown(panel.gameObjectPrefabRewards->findChild("Logo")));
    EXPECT_EQ(linesWith("Level 3 won without a reward: played without the clock"), 1);
    EXPECT_EQ(linesWith("Showing Ad: Interstitial_Android"), 1);
    EXPECT_TRUE(panel.latestWonTheRound);
    EXPECT_EQ(panel.latestEarnedMoney, 0.0f);
}

// The network list may be missing (a start without a connection) or lack the chosen
// symbol, and a balance or the list of win reports may not read: the win still
// counts, nothing is paid, and no report is kept for it.
TEST_F(PanelGameOverTest, AWinThatCannotBePaidIsStillRecordedAndShowsNoReward) {
    // The flags choose which one of the things needed for payment is broken; logged is the
    // fragment of the log line that must name that cause.
    struct Case {
        const char* what;
        bool list;
        std::string selected;
        bool garbleBalance;
        bool garbleReports;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"no network list", false, "LTC", false, false, "won without a reward: the network list has not arrived"},
        {"no record for the symbol", true, "XYZ", false, false, "won without a reward: the network list has no record"},
        {"unreadable balance", true, "LTC", true, false, "won without a reward: the stored balance cannot be read"},
        {"unreadable win reports", true, "LTC", false, true,
         "won without a reward: the list of win reports still to send"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store, the log and the sound counters are shared by all the cases. The first two are
        // emptied here, and the sounds are compared with a count taken before the win.
        store.deleteAll();
        Log::clear();
        GameData::Level = 3;
        WinReports::levelStarted(3);
        // Each case has a valid ticket, so an empty report list at the end comes from the withheld
        // payment and not from a missing ticket.
        WinReports::ticketIssued(WinReports::currentRun(), 3, "aaaaaaaaaaaaaaaaaaaaaaaa");
        // While it is held, this binding replaces the fixture's directory with none at all;
        // resetting it brings the list back in the middle of the case.
        std::optional<ChainDirectory::Binding> noList;
        if (!c.list) noList.emplace(nullptr);
        Prefs::setString(PrefKeys::kSelectedChain, c.selected);
        if (c.garbleBalance) Prefs::setString("LTC_AMOUNT", "not a cipher text");
        // A JSON text that breaks off, so the list of reports cannot be read although the balance
        // could be.
        if (c.garbleReports) Prefs::setString("PENDING_WIN_REPORTS", "[{\"ticket\"");
        const int wins = plays(Clip::WIN);
        PanelGameOver& panel = endLevel();
        wait(1.2f);
        // The list arriving now does not pay afterwards what was not paid.
        noList.reset();
        Prefs::setString(PrefKeys::kSelectedChain, "LTC");
        wait(1.0f);
        EXPECT_TRUE(panel.rewardWithheld());
        EXPECT_FALSE(shown(panel.gameObjectPrefabRewards));
        EXPECT_FALSE(shown(panel.shareButton ? &panel.shareButton->gameObject() : nullptr));
        EXPECT_TRUE(Log::contains(c.logged));
        EXPECT_TRUE(PlayerPrefsControll::LevelSuccess(3));
        EXPECT_EQ(PlayerPrefsControll::GetHigh(3), 1000);
        EXPECT_EQ(linesWith("Showing Ad: Interstitial_Android"), 1);
        EXPECT_EQ(plays(Clip::WIN), wins + 1);
        EXPECT_TRUE(panel.latestWonTheRound);
        EXPECT_EQ(panel.latestEarnedMoney, 0.0f);
        EXPECT_FALSE(panel.latestActiveChain);
        // An unreadable balance must stay exactly as stored, since writing a new one over it would
        // destroy whatever it held. In the other cases no balance existed, and none may be
        // created.
        if (c.garbleBalance) {
            EXPECT_EQ(Prefs::getString("LTC_AMOUNT"), "not a cipher text");
        } else {
            EXPECT_FALSE(Prefs::hasKey("LTC_AMOUNT"));
        }
        EXPECT_EQ(Prefs::getString("PENDING_WIN_REPORTS"), c.garbleReports ? "[{\"ticket\"" : "");
        // No service key yet: the win waits to be paid when it comes (the stats loader
        // pays it), with its run's ticket; with the key in, nothing waits.
        EXPECT_EQ(WithheldRewards::count(), 1u);
        EXPECT_FALSE(WinReports::hasTicketFor(3)) << "the ticket went with the waiting win";
        // The waiting wins are counted across cases; without this the next case would find two
        // instead of one.
        WithheldRewards::resetForTests();
    }
    // The counterpart to the loop: the same missing list, but with the service key in, so the win
    // is not put aside for later.
    WithheldRewards::setKeyIn(true);
    store.deleteAll();
    std::optional<ChainDirectory::Binding> noList(std::in_place, nullptr);
    endLevel();
    wait(2.2f);
    EXPECT_EQ(WithheldRewards::count(), 0u);
    WithheldRewards::resetForTests();
}

TEST_F(PanelGameOverTest, ReplayReloadsTheBoardNextAndCancelOpenTheMap) {
    // A pointer, because each button leads to another scene and the variable then has to follow
    // the next panel.
    PanelGameOver* panel = &endLevel();
    wait(1.2f);
    // Taken just before the press, so the one extra sound belongs to the button.
    const int eats = plays(Clip::EAT);
    panel->ReplayWenWin->press();
    step(2);
    EXPECT_TRUE(MainGame::isrestart);
    EXPECT_EQ(e().activeSceneName(), SceneIds::kMainGame.name);
    EXPECT_FALSE(e().find("PanelGameOver")) << "a fresh panel, waiting for the clock";
    EXPECT_EQ(plays(Clip::EAT), eats + 1);

    panel = &endLevel();
    wait(1.2f);
    panel->Next->press();
    step(3);
    EXPECT_TRUE(GameData::NextLevel);
    EXPECT_EQ(e().activeSceneName(), "Map");

    // The Next button has just set this flag. Clearing it makes the later check show that Cancel
    // opens the map without asking for the next level.
    GameData::NextLevel = false;
    // A score of zero fails the level, which hides Next and leaves Cancel as the way to the map.
    GameData::Score = 0;
    panel = &endLevel();
    wait(1.2f);
    ASSERT_FALSE(shown(panel->Next));
    panel->Cancel->press();
    step(3);
    EXPECT_FALSE(GameData::NextLevel);
    EXPECT_EQ(e().activeSceneName(), "Map");
}

}  // namespace
