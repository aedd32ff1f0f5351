/*
 * Reads the table of level clocks from JSON, embedded or from a file, and works out what a won
 * level pays. Both sources go through the same parse, which returns a complete table or throws, so
 * a half-read table never reaches a caller. The reward rests on the network record, the level and
 * the difficulty, not on the clocks.
 */
#include "server/Ledger.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/base/Error.h"
#include "server/Amount.h"

namespace server {

namespace {

// The build's copy of the game's level table.
const char* const kBuiltInLevels =
#include "web_levels.json.inc"
    ;

}  // namespace

LevelTable LevelTable::builtIn() { return parse(kBuiltInLevels); }

LevelTable LevelTable::parse(const std::string& json) {
    // With exceptions off, malformed or empty text gives a discarded value, which is no object and
    // so fails the next check.
    auto doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array())
        throw engine::Error("the level table is not an object with a \"levels\" array");
    LevelTable table;
    for (const auto& level : doc["levels"]) {
        // On a const json value operator[] with an absent key is undefined, so contains has to
        // come first for both fields.
        if (!level.is_object() || !level.contains("number") || !level["number"].is_number_integer() ||
            !level.contains("seconds") || !level["seconds"].is_number_integer())
            throw engine::Error("a level of the level table has no whole \"number\" and \"seconds\"");
        const auto number = level["number"].get<std::int64_t>();
        const auto seconds = level["seconds"].get<std::int64_t>();
        // Checked while still 64-bit, because the casts to int below rely on these bounds.
        if (number < 1 || number > 1'000'000 || seconds < 0 || seconds > 86'400)
            throw engine::Error("level " + std::to_string(number) + " of the level table is out of range");
        if (!table.seconds_.emplace(static_cast<int>(number), static_cast<int>(seconds)).second)
            throw engine::Error("level " + std::to_string(number) + " is twice in the level table");
    }
    if (table.seconds_.empty()) throw engine::Error("the level table has no levels");
    return table;
}

LevelTable LevelTable::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw engine::Error("the level table " + path + " cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return parse(text.str());
    } catch (const engine::Error& e) {
        throw engine::Error(path + ": " + e.what());
    }
}

std::optional<int> LevelTable::seconds(int level) const {
    auto it = seconds_.find(level);
    // Nothing means an unknown level; a known one may have a clock of 0, so callers must keep the
    // two apart.
    if (it == seconds_.end()) return std::nullopt;
    return it->second;
}

Decimal difficultyFactor(const std::string& difficulty) {
    if (difficulty == "EASY") return Decimal::fromParts(1, 0);
    if (difficulty == "HARD") return Decimal::fromParts(15, 1);
    return Decimal::fromParts(125, 2);
}

Decimal levelReward(const Network& network, int level, const std::string& difficulty) {
    const Decimal base = Decimal::parse(shiftAmount(network.baseReward, -network.decimals));
    // Rounding comes once, after the products, so that a rounding error is not multiplied: a base
    // of 1 at level 3 on HARD gives 1 x 3 x 1.5 = 4.5.
    return (base * Decimal::fromParts(level, 0) * difficultyFactor(difficulty)).rounded(balancePlaces(network));
}

}  // namespace server
