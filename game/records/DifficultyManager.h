// The chosen difficulty and the reward factor it gives.
#pragma once

#include <string>

class DifficultyManager {
  public:
    static inline const std::string EASY = "EASY";
    static inline const std::string MEDIUM = "MEDIUM";
    static inline const std::string HARD = "HARD";

    // Stores the text as given (no flush).
    static void saveDificulty(const std::string& dificulty);
    // The stored text; "MEDIUM" when it is empty or missing.
    static std::string getDificulty();
    // value x 1.5 on "HARD", unchanged on "EASY", x 1.25 on any other text (exact
    // comparison), in single precision.
    static float multiplyIntFactoryByLevelRewarding(float value);
};
