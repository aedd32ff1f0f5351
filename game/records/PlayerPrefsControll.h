// The player's local records: gold (encrypted), won levels, high scores, the stars
// of each won level, the best level won and whether the first level's guidance has
// shown.
#pragma once

#include <string>

#include "game/records/PrefKeys.h"

class PlayerPrefsControll {
  public:
    static inline const std::string LEVEL = PrefKeys::kLevelPrefix;
    static inline const std::string HIGH = PrefKeys::kHighPrefix;
    static inline const std::string GOLD = PrefKeys::kGold;
    static inline const std::string BEST = PrefKeys::kBest;

    // Sets "THE_FIRST" to 1 when it is missing (no flush).
    static void TheFirst();
    // Stores the gold count encrypted under the key in force; flushes.
    static void SaveGold(int gold);
    // 0 when no gold is stored; throws engine::Error when the stored text does not
    // decrypt or is not an integer (after the fallback-key retry).
    static int GetGold();
    // Adds gold to the stored count (the starting gold when none is stored yet) and
    // returns the new count; throws as GetGold does, and then stores nothing.
    static int AddGold(int gold);
    static void SaveLevel(int level);
    // Level 0 always counts as won; otherwise only the key's presence counts.
    static bool LevelSuccess(int level);
    // Keeps the larger score; flushes either way.
    static void SaveHigh(int level, int score);
    static int GetHigh(int level);
    // Keeps the larger number of stars; flushes only when it changes.
    static void SaveStars(int level, int stars);
    // 0 for a level never won.
    static int GetStars(int level);
    // Keeps the larger level number; flushes only when it changes.
    static void SetBest(int best);
    static int GetBest();
    // Whether the first level's guidance has shown on this installation; marking it
    // flushes.
    static bool GuidanceSeen();
    static void SaveGuidanceSeen();
};
