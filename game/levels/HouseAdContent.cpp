/*
 * Words the ad card and banner from the levels that follow GameData::Level. Both public functions
 * look at the next three numbers in the level table and turn an exception from it into a smaller
 * answer, so callers need no handling of their own for a missing table.
 */
#include "game/levels/HouseAdContent.h"

#include <exception>
#include <string>

#include "game/levels/LevelTable.h"
#include "game/state/GameData.h"
#include "platform/core/Engine.h"

namespace {
std::string describe(const LevelDefinition& level) {
    if (level.missionType == GameData::MISSIONTYPE::SCORE) {
        return "reach " + std::to_string(level.targetScore) + " points in " + std::to_string(level.seconds) + " s";
    }
    int candies = 0;
    // Goals are added up over their kinds: counts of 10 and 15 read as "collect 25 candies".
    for (const GameData::Collection& goal : *level.collection) candies += goal.Count;
    return "collect " + std::to_string(candies) + " candies in " + std::to_string(level.seconds) + " s";
}
}  // namespace

// At level 5 this looks up 6, 7 and 8 and skips a number the table lacks. The pointers lead to the
// table's own entries, so the caller must not delete them.
std::vector<const LevelDefinition*> HouseAdContent::upcoming() {
    std::vector<const LevelDefinition*> out;
    try {
        const LevelTable& table = LevelTable::game();
        for (int n = GameData::Level + 1; n <= GameData::Level + 3; ++n) {
            if (const LevelDefinition* level = table.level(n)) out.push_back(level);
        }
    } catch (const std::exception&) {
        out.clear();  // the card promotes what it can without the table
    }
    return out;
}

engine::HouseAdService::CardContent HouseAdContent::nextLevels() {
    engine::HouseAdService::CardContent content;
    const engine::Engine* e = engine::Engine::currentOrNull();
    const std::string product = e ? engine::Engine::current().application().productName() : std::string();
    content.title = product.empty() ? "Your next levels" : product + ": your next levels";
    const int from = GameData::Level + 1;
    const LevelTable* table = nullptr;
    try {
        table = &LevelTable::game();
    } catch (const std::exception&) {
        table = nullptr;  // the card still promotes the numbers
    }
    for (int n = from; n < from + 3; ++n) {
        const LevelDefinition* level = table ? table->level(n) : nullptr;
        // Only a table that was loaded can end the list early. Without one, all three numbers are
        // listed without a description, so the line for a finished game appears only when the
        // table has no next level.
        if (table && !level) break;
        content.lines.push_back("Level " + std::to_string(n) + (level ? ": " + describe(*level) : std::string()));
    }
    if (content.lines.empty()) content.lines.push_back("Every level cleared: play them again for a better score");
    content.bannerText = "Level " + std::to_string(from) + " is waiting for you";
    return content;
}
