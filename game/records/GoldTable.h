// What gold is earned and spent on, in one table: the stars a won level earns and the
// gold they pay, the free gold a watched house ad pays and how often, the starting
// gold and the boosters' prices. Every screen that names an amount reads it here.
#pragma once

#include <array>

struct GoldTable {
    // Gold at the first stats reply of an installation.
    static constexpr int kStartingGold = 5;

    // A won level's stars, from how far past its mission it went: the score against
    // the target, or the weakest collection goal's count against what it asked for.
    // One star for the mission itself, two and three at these shares of it.
    static constexpr float kTwoStars = 1.25f;
    static constexpr float kThreeStars = 1.5f;
    static constexpr int kMaxStars = 3;
    // Gold paid for a win, by its stars (index 0: a failed level pays nothing).
    static constexpr std::array<int, kMaxStars + 1> kGoldByStars{0, 10, 20, 30};

    // The free-gold button: a rewarded house ad watched to its end pays this, at most
    // once in this many seconds.
    static constexpr int kFreeGold = 25;
    static constexpr int kFreeGoldEverySeconds = 600;

    // The boosters of the pre-level shop.
    static constexpr int kDoublePointsPrice = 100;
    static constexpr int kExtraTimePrice = 150;
    static constexpr int kExtraSeconds = 10;

    // The stars of a mission done `share` times over (1.0: just met; below: failed, 0).
    static constexpr int starsFor(float share) {
        if (!(share >= 1.0f)) return 0;
        if (share >= kThreeStars) return 3;
        if (share >= kTwoStars) return 2;
        return 1;
    }
    static constexpr int goldFor(int stars) {
        return stars <= 0 ? 0 : kGoldByStars[static_cast<std::size_t>(stars > kMaxStars ? kMaxStars : stars)];
    }
};
