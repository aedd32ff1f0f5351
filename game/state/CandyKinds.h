// The six candy kinds: the name a kind's piece template and sprite go by, the kind a
// level's goal counts it as, the burst a cleared candy of that kind leaves and the
// art of both. Whatever makes, names, draws or counts candies reads it from here.
#pragma once

#include <array>
#include <string_view>

#include "game/state/GameData.h"

struct CandyKind {
    // The piece template's name under kTemplateFolder, and the sprite's name.
    std::string_view name;
    GameData::KEOCOLLECTION collection;
    // The explosion effect's template.
    std::string_view burst;
    // The candy's art and the burst's, as paths of the art folder without extension.
    std::string_view sprite;
    std::string_view burstSprite;
};

namespace CandyKinds {

inline constexpr std::string_view kTemplateFolder = "Prefabs/KEO";

// In the order of the collection kinds: entry i is the kind whose collection is i.
inline constexpr std::array<CandyKind, 6> kAll{{
    {"Dau", GameData::KEOCOLLECTION::DAU, "EF/explosionPink", "art/candy/Dau", "art/fx/explosionPink"},
    {"Dua", GameData::KEOCOLLECTION::DUA, "EF/explosionGreen", "art/candy/Dua", "art/fx/explosionGreen"},
    {"Ot", GameData::KEOCOLLECTION::OT, "EF/explosionGreen", "art/candy/Ot", "art/fx/explosionGreen"},
    {"Tao", GameData::KEOCOLLECTION::TAO, "EF/explosionRed", "art/candy/Tao", "art/fx/explosionRed"},
    {"Hanh", GameData::KEOCOLLECTION::HANH, "EF/explosionYellow", "art/candy/Hanh", "art/fx/explosionYellow"},
    {"Ngo", GameData::KEOCOLLECTION::NGO, "EF/explosionYellow", "art/candy/Ngo", "art/fx/explosionYellow"},
}};

// The kind of that name (exact, case-sensitive); nullptr for none.
constexpr const CandyKind* named(std::string_view name) {
    for (const CandyKind& k : kAll) {
        if (k.name == name) return &k;
    }
    return nullptr;
}

// The kind a goal counts as that; nullptr for a value outside the kinds.
constexpr const CandyKind* of(GameData::KEOCOLLECTION collection) {
    const auto i = static_cast<std::size_t>(collection);
    return i < kAll.size() ? &kAll[i] : nullptr;
}

static_assert([] {
    for (std::size_t i = 0; i < kAll.size(); ++i) {
        if (static_cast<std::size_t>(kAll[i].collection) != i) return false;
    }
    return true;
}());

}  // namespace CandyKinds
