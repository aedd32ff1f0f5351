#include "game/levels/LevelTable.h"

#include <gtest/gtest.h>

#include "platform/core/Error.h"

TEST(LevelTable, TheShippedTableHasFiftyFairLevels) {
    LevelTable t = LevelTable::load(std::string(FZ_SOURCE_DIR) + "/assets/levels.json");
    ASSERT_EQ(t.size(), 50u);
    int score = 0, one = 0, two = 0;
    for (const auto& l : t.levels()) {
        EXPECT_GE(l.seconds, 45) << l.number;
        EXPECT_LE(l.seconds, 90) << l.number;
        if (l.missionType == GameData::MISSIONTYPE::SCORE) {
            ++score;
            EXPECT_GT(l.targetScore, 0);
        } else {
            (l.collection->size() == 1 ? one : two)++;
        }
    }
    EXPECT_GT(score, 0);
    EXPECT_GT(one, 0);
    EXPECT_GT(two, 0);
    EXPECT_EQ(t.level(1)->number, 1);
    EXPECT_EQ(t.level(51), nullptr);
}

TEST(LevelTable, BadTablesAreRefusedWithTheReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "not a JSON object"},
        {R"({"levels": [{"number": 2, "mission": "SCORE", "target": 1, "seconds": 60}]})", "run 1, 2, 3"},
        {R"({"levels": [{"number": 1, "mission": "SCORE", "target": 1.5, "seconds": 60}]})", "\"target\""},
        {R"({"levels": [{"number": 1, "mission": "COLLECTION", "goals": [], "seconds": 60}]})", "one or two goals"},
        {R"({"levels": [{"number": 1, "mission": "COLLECTION", "goals": [{"kind": "KIWI", "count": 3}],
             "seconds": 60}]})", "KIWI"},
        {R"({"levels": [{"number": 1, "mission": "TIME", "seconds": 60}]})", "SCORE or COLLECTION"},
    };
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
    EXPECT_EQ(GameData::KeoCollection.get(), t.level(1)->collection.get());
    EXPECT_EQ((*GameData::KeoCollection)[1].KeoCollection, GameData::KEOCOLLECTION::NGO);
    GameData::resetForTests();
}
