/*
 * Checks the game's static level state: the mapping of names to kinds and effects, the drawing of
 * templates, the preparation of a level and the judging of its mission. The tests set the static
 * fields directly, make one call and read the fields again. Where templates or random numbers are
 * needed, an engine is created first, since the calls on GameData take none as an argument.
 */
#include <gtest/gtest.h>

#include "game/state/GameData.h"
#include "platform/core/Engine.h"

namespace {

class GameDataTest : public ::testing::Test {
  protected:
    // The fields are static and outlive a test, so they are reset on both sides of it: before,
    // against leftovers of other tests, and after, so that none are passed on.
    void SetUp() override { GameData::resetForTests(); }
    void TearDown() override { GameData::resetForTests(); }
};

}  // namespace

TEST_F(GameDataTest, TemplateNamesMapToCandyKindsWithDuaForTheRest) {
    using K = GameData::KEOCOLLECTION;
    // Matching is by exact case: \"dau\" does not find DAU and falls to DUA, as the empty name
    // does.
    const std::pair<const char*, K> cases[] = {{"Hanh", K::HANH}, {"Ngo", K::NGO}, {"Tao", K::TAO}, {"Ot", K::OT},
                                               {"Dau", K::DAU},   {"Dua", K::DUA}, {"dau", K::DUA}, {"", K::DUA}};
    for (const auto& [name, kind] : cases) EXPECT_EQ(GameData::getKeoCollection(name), kind) << name;
}

TEST_F(GameDataTest, PieceKindsPickTheirExplosionAndUnknownKindsExplodeRed) {
    const std::pair<const char*, const char*> cases[] = {{"Tao", "EF/explosionRed"},     {"Ot", "EF/explosionGreen"},
                                                         {"Dau", "EF/explosionPink"},    {"Ngo", "EF/explosionYellow"},
                                                         {"Hanh", "EF/explosionYellow"}, {"Dua", "EF/explosionGreen"},
                                                         {"Candy", "EF/explosionRed"}};
    for (const auto& [kind, effect] : cases) EXPECT_EQ(GameData::loadEF(kind), effect) << kind;
}

TEST_F(GameDataTest, GetBeanDrawsFromTheTemplatesInPathOrder) {
    engine::Engine e;
    // Added out of order on purpose: the list must come out sorted by path, and without the
    // template outside Prefabs/KEO/.
    for (const char* n : {"Tao", "Dau", "Ngo"}) e.resources().addTemplate(std::string("Prefabs/KEO/") + n, {});
    e.resources().addTemplate("Prefabs/Other", {});
    GameData::AllLoadData();
    EXPECT_EQ(GameData::listIMGKEO,
              (std::vector<std::string>{"Prefabs/KEO/Dau", "Prefabs/KEO/Ngo", "Prefabs/KEO/Tao"}));
    // Returns the highest value of a range whose upper end is excluded. With three templates that
    // is index 2, the last path, Tao.
    e.random().setSource([](int lo, int hi) { return hi - 1 + lo * 0; });
    EXPECT_EQ(GameData::getBean(), "Prefabs/KEO/Tao");
    EXPECT_EQ(GameData::Name, "Tao");
}

TEST_F(GameDataTest, BoostersAreConsumedAtLevelStartAndNotOnReplay) {
    engine::Engine e;
    e.resources().addTemplate("Prefabs/KEO/Dau", {});
    GameData::TimePlay = 60;
    GameData::TimePlus = 15;
    GameData::X2 = true;
    GameData::Score = 500;
    // X2 doubles the base score from 10 to 20 and TimePlus lengthens the level, 60 + 15 = 75. The
    // second call below finds both spent: the score base is back at 10 and the time stays 75
    // instead of growing to 90.
    GameData::prepareLevel(9, 0.38f);
    EXPECT_EQ(GameData::BaseScore, 20);
    EXPECT_EQ(GameData::TimePlay, 75);
    EXPECT_FALSE(GameData::X2);
    EXPECT_EQ(GameData::Score, 0);
    EXPECT_EQ(GameData::MaxRow, 9);
    EXPECT_EQ(GameData::KeoScale.x, 0.38f);
    EXPECT_EQ(GameData::TypePlay, 2);
    GameData::prepareLevel(9, 0.38f);  // a replay
    EXPECT_EQ(GameData::BaseScore, 10);
    EXPECT_EQ(GameData::TimePlay, 75);
}

TEST_F(GameDataTest, MissionJudgement) {
    using C = GameData::Collection;
    using K = GameData::KEOCOLLECTION;
    GameData::MissionType = GameData::MISSIONTYPE::SCORE;
    GameData::TargetScore = 800;
    GameData::Score = 800;
    EXPECT_TRUE(GameData::missionFulfilled());
    GameData::Score = 799;
    EXPECT_FALSE(GameData::missionFulfilled());

    GameData::MissionType = GameData::MISSIONTYPE::COLLECTION;
    // NumKeo1 is held against the first entry, 10 TAO, and NumKeo2 against the second, 5 DAU.
    GameData::KeoCollection = std::make_shared<std::vector<C>>(std::vector<C>{C(K::TAO, 10), C(K::DAU, 5)});
    struct Case {
        int n1, n2;
        bool won;
    };
    // Both counts must reach their targets, and a surplus does no harm. Score is still 799, one
    // below its target, so the wins also show that a collection mission ignores it.
    for (Case c : {Case{9, 5, false}, Case{10, 4, false}, Case{10, 5, true}, Case{30, 9, true}}) {
        GameData::NumKeo1 = c.n1;
        GameData::NumKeo2 = c.n2;
        EXPECT_EQ(GameData::missionFulfilled(), c.won) << c.n1 << "/" << c.n2;
    }
}
