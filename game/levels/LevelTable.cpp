/*
 * Reads the level table from JSON and checks it as a whole: the first bad entry throws
 * engine::Error, so a caller never gets half a table. load() reads the file and hands its text to
 * parse(), and game() keeps one loaded table for the process. Levels are numbered from 1 without
 * gaps, which lets level() find one by index.
 */
#include "game/levels/LevelTable.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/base/Error.h"
#include "platform/core/Engine.h"

namespace {

GameData::KEOCOLLECTION kindFromText(const std::string& s) {
    static const std::pair<const char*, GameData::KEOCOLLECTION> kinds[] = {
        {"DAU", GameData::KEOCOLLECTION::DAU},   {"DUA", GameData::KEOCOLLECTION::DUA},
        {"OT", GameData::KEOCOLLECTION::OT},     {"TAO", GameData::KEOCOLLECTION::TAO},
        {"HANH", GameData::KEOCOLLECTION::HANH}, {"NGO", GameData::KEOCOLLECTION::NGO}};
    for (const auto& [name, kind] : kinds) {
        if (s == name) return kind;
    }
    throw engine::Error("unknown candy kind \"" + s + "\"");
}

int positiveInt(const nlohmann::json& j, const char* key, int level) {
    // Zero passes, as does anything up to 1000000; 3.5 and "3" do not. The range is checked as
    // long long, so 5000000000 is refused before the narrowing to int could change it.
    if (!j.contains(key) || !j[key].is_number_integer() || j[key].get<long long>() < 0 ||
        j[key].get<long long>() > 1000000) {
        throw engine::Error("level " + std::to_string(level) + ": \"" + key + "\" must be a whole number");
    }
    return j[key].get<int>();
}

std::unique_ptr<LevelTable> gGame;

}  // namespace

void LevelDefinition::applyToGameData() const {
    GameData::TimePlay = seconds;
    GameData::Level = number;
    GameData::MissionType = missionType;
    GameData::TargetScore = targetScore;
    // Shares the goal list with the table instead of copying it, so changing it through GameData
    // would change the level for later runs too.
    GameData::KeoCollection = collection;
}

LevelTable LevelTable::parse(const std::string& text) {
    // With exceptions turned off, malformed text gives a discarded value, which the next check
    // reports as an engine::Error.
    nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object() || !root.contains("levels") || !root["levels"].is_array()) {
        throw engine::Error("the level table is not a JSON object with a \"levels\" array");
    }
    LevelTable table;
    for (const auto& j : root["levels"]) {
        if (!j.is_object()) throw engine::Error("a level entry is not an object");
        LevelDefinition d;
        // The entry's own number is not known yet, so an error here names the position it should
        // have.
        d.number = positiveInt(j, "number", static_cast<int>(table.levels_.size() + 1));
        // With two levels stored the next must be number 3; a 4 (gap) or a 2 (duplicate) throws.
        if (d.number != static_cast<int>(table.levels_.size()) + 1) {
            throw engine::Error("level numbers must run 1, 2, 3...; found " + std::to_string(d.number));
        }
        d.seconds = positiveInt(j, "seconds", d.number);
        std::string mission = j.value("mission", "");
        if (mission == "SCORE") {
            d.missionType = GameData::MISSIONTYPE::SCORE;
            d.targetScore = positiveInt(j, "target", d.number);
        } else if (mission == "COLLECTION") {
            d.missionType = GameData::MISSIONTYPE::COLLECTION;
            if (!j.contains("goals") || !j["goals"].is_array() || j["goals"].empty() || j["goals"].size() > 2) {
                throw engine::Error("level " + std::to_string(d.number) + ": a collection needs one or two goals");
            }
            for (const auto& g : j["goals"]) {
                if (!g.is_object() || !g.contains("kind") || !g["kind"].is_string()) {
                    throw engine::Error("level " + std::to_string(d.number) + ": a goal needs a kind");
                }
                // Each LevelDefinition makes its own list, so goals do not run over into the next
                // level. Their order is kept.
                d.collection->emplace_back(kindFromText(g["kind"].get<std::string>()),
                                           positiveInt(g, "count", d.number));
            }
        } else {
            throw engine::Error("level " + std::to_string(d.number) + ": mission must be SCORE or COLLECTION");
        }
        table.levels_.push_back(std::move(d));
    }
    return table;
}

LevelTable LevelTable::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw engine::Error("cannot read the level table " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str());
}

const LevelDefinition* LevelTable::level(int number) const {
    // Level 1 is at index 0. In a table of 20, both 0 and 21 give nullptr. The pointer is good
    // only as long as the table lives.
    if (number < 1 || number > static_cast<int>(levels_.size())) return nullptr;
    return &levels_[static_cast<std::size_t>(number - 1)];
}

const LevelTable& LevelTable::game() {
    if (!gGame) {
        auto* e = engine::Engine::currentOrNull();
        std::string folder = e ? e->resources().assetFolder() : std::string();
        // Assigned only after load() succeeds: if it throws, gGame stays empty and the next call
        // tries again.
        gGame = std::make_unique<LevelTable>(load((folder.empty() ? std::string("assets") : folder) + "/levels.json"));
    }
    return *gGame;
}
