// The level table (assets/levels.json): what each level card on the map holds.
//
//   {"levels": [
//     {"number": 1, "mission": "SCORE", "target": 400, "seconds": 60},
//     {"number": 2, "mission": "COLLECTION", "goals": [{"kind": "TAO", "count": 12}], "seconds": 60}
//   ]}
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/state/GameData.h"

struct LevelDefinition {
    int number = 0;
    GameData::MISSIONTYPE missionType = GameData::MISSIONTYPE::SCORE;
    int targetScore = 0;
    std::shared_ptr<std::vector<GameData::Collection>> collection =
        std::make_shared<std::vector<GameData::Collection>>();
    int seconds = 60;

    // Copies the level into GameData, as pressing its card does.
    void applyToGameData() const;
};

class LevelTable {
  public:
    // Throws engine::Error with the reason when the text is not a valid table.
    static LevelTable parse(const std::string& json);
    static LevelTable load(const std::string& path);

    const std::vector<LevelDefinition>& levels() const { return levels_; }
    // nullptr when the table has no such level.
    const LevelDefinition* level(int number) const;
    std::size_t size() const { return levels_.size(); }

    // The table of the running game (loaded once from the assets).
    static const LevelTable& game();

  private:
    std::vector<LevelDefinition> levels_;
};
