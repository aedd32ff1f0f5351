/*
 * Checks the level table on its own and then by playing it. Some tests parse small JSON texts or
 * read assets/levels.json; the parameterized one copies a level into the static GameData, prepares
 * the board, and steps frames with a bot until the clock ends. Because GameData is static, a level
 * must be applied before the board objects that play it are created.
 */
#include <gtest/gtest.h>

#include "game/board/AutoPlayer.h"
#include "game/board/BoardFixture.h"
#include "game/levels/LevelTable.h"
#include "game/levels/PanelGameOver.h"
#include "platform/base/Error.h"
#include "support/NoonClock.h"

TEST(LevelTable, TheShippedTableHasFiftyFairLevels) {
    LevelTable t = LevelTable::load(std::string(FZ_SOURCE_DIR) + "/assets/levels.json");
    ASSERT_EQ(t.size(), 50u);
    int score = 0, one = 0, two = 0;
    for (const auto& l : t.levels()) {
        EXPECT_GE(l.seconds, 45) << l.number;
        EXPECT_LE(l.seconds, 90) << l.number;
        // The loader admits only SCORE and COLLECTION, so the else branch can read collection; a
        // size other than one is counted as two.
        if (l.missionType == GameData::MISSIONTYPE::SCORE) {
            ++score;
            EXPECT_GT(l.targetScore, 0);
        } else {
            (l.collection->size() == 1 ? one : two)++;
        }
    }
    // Without these counts, a table holding a single kind of mission would pass the loop.
    EXPECT_GT(score, 0);
    EXPECT_GT(one, 0);
    EXPECT_GT(two, 0);
    EXPECT_EQ(t.level(1)->number, 1);
    // Levels are looked up by number from 1, so 51 is the first number past the end.
    EXPECT_EQ(t.level(51), nullptr);
}

TEST(LevelTable, BadTablesAreRefusedWithTheReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "not a JSON object"},
        {R"({"levels": [{"number": 2, "mission": "SCORE", "target": 1, "seconds": 60}]})", "run 1, 2, 3"},
        {R"({"levels": [{"number": 1, "mission": "SCORE", "target": 1.5, "seconds": 60}]})", "\"target\""},
        {R"({"levels": [{"number": 1, "mission": "COLLECTION", "goals": [], "seconds": 60}]})", "one or two goals"},
        {R"({"levels": [{"number": 1, "mission": "COLLECTION", "goals": [{"kind": "KIWI", "count": 3}],
             "seconds": 60}]})",
         "KIWI"},
        {R"({"levels": [{"number": 1, "mission": "TIME", "seconds": 60}]})", "SCORE or COLLECTION"},
    };
    // The second text is a fragment of the expected message: a lone level numbered 2 must be
    // refused with "run 1, 2, 3".
    for (const auto& [text, reason] : cases) {
        try {
            LevelTable::parse(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const engine::Error& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
}

TEST(LevelTable, ApplyingALevelSharesItsGoals) {
    LevelTable t = LevelTable::parse(
        R"({"levels": [{"number": 1, "mission": "COLLECTION", "goals": [{"kind": "TAO", "count": 12},
            {"kind": "NGO", "count": 8}], "seconds": 70}]})");
    t.level(1)->applyToGameData();
    EXPECT_EQ(GameData::Level, 1);
    EXPECT_EQ(GameData::TimePlay, 70);
    EXPECT_EQ(GameData::MissionType, GameData::MISSIONTYPE::COLLECTION);
    // Comparing addresses proves that the goals are shared with the table, not copied.
    EXPECT_EQ(GameData::KeoCollection.get(), t.level(1)->collection.get());
    EXPECT_EQ((*GameData::KeoCollection)[1].KeoCollection, GameData::KEOCOLLECTION::NGO);
    GameData::resetForTests();
}

namespace {

// Every level of the shipped table, played by the bot at 30 frames a second (a slow
// phone): the bot wins it. The bot taps at half a person's pace on the first levels
// and near its own ceiling on the last ones, so a level it loses is not fair.
class ShippedLevel : public boardtest::BoardFixture, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        e().random().setSource({});
        testsupport::noonClock(e());
    }
};

TEST_P(ShippedLevel, TheBotWinsItAtThirtyFramesASecond) {
    // Static, so levels run in the same process read the asset once.
    static const LevelTable table = LevelTable::load(std::string(FZ_SOURCE_DIR) + "/assets/levels.json");
    const LevelDefinition* level = table.level(GetParam());
    ASSERT_NE(level, nullptr);
    frameTime = 1.0f / 30.0f;
    // Each level has its own fixed seed, 1007 for level 7, so a lost level can be replayed.
    e().random().seed(static_cast<std::uint32_t>(1000 + level->number));
    level->applyToGameData();
    GameData::prepareLevel(BoardGeometry::kRows, BoardGeometry::kCellSize);
    e().createObject("GameManager").addComponent<GameControll>();
    e().createObject("AutoPlayer").addComponent<AutoPlayer>();
    // Ten spare seconds end the loop if the clock never does.
    const float limit = static_cast<float>(level->seconds) + 10.0f;
    while (!GameControll::isGameOver && e().time().time() < limit) step();
    ASSERT_TRUE(GameControll::isGameOver);
    // Pending points are taken before the mission is judged.
    const int score = GameControll::takePendingPoints();
    EXPECT_TRUE(GameData::missionFulfilled())
        << "level " << level->number << ": score " << score << " of " << level->targetScore << ", collected "
        << GameData::NumKeo1 << " and " << GameData::NumKeo2;
}

// Range leaves out its end, giving levels 1 to 50.
INSTANTIATE_TEST_SUITE_P(LevelTable, ShippedLevel, ::testing::Range(1, 51));

}  // namespace
