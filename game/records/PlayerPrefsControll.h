// The player's local records: gold (encrypted), won levels, high scores and the
// best level won.
#pragma once

#include <string>

class PlayerPrefsControll {
  public:
    static inline const std::string LEVEL = "LEVEL";
    static inline const std::string HIGH = "HIGH";
    static inline const std::string GOLD = "Gold";
    static inline const std::string BEST = "BEST";

    // Sets "THE_FIRST" to 1 when it is missing (no flush).
    static void TheFirst();
    // Stores the gold count encrypted under the key in force; flushes.
    static void SaveGold(int gold);
    // 0 when no gold is stored; throws engine::Error when the stored text does not
    // decrypt or is not an integer (after the fallback-key retry).
    static int GetGold();
    static void SaveLevel(int level);
    // Level 0 always counts as won; otherwise only the key's presence counts.
    static bool LevelSuccess(int level);
    // Keeps the larger score; flushes either way.
    static void SaveHigh(int level, int score);
    static int GetHigh(int level);
    // Keeps the larger level number; flushes only when it changes.
    static void SetBest(int best);
    static int GetBest();
};
