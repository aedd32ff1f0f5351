// Every preference key the game writes or reads, in one place, so that every screen
// agrees on the names. The texts are stored data: never change one.
#pragma once

#include <string>

struct PrefKeys {
    // Records of the player.
    static constexpr const char* kGold = "Gold";                     // text, encrypted: integer
    static constexpr const char* kLevelPrefix = "LEVEL";             // + n: integer n, level n won
    static constexpr const char* kHighPrefix = "HIGH";               // + n: integer, best score of level n
    static constexpr const char* kBest = "BEST";                     // integer, highest level won
    static constexpr const char* kStarsPrefix = "STARS";             // + n: integer 1 to 3, most stars of level n
    static constexpr const char* kFreeGoldAt = "FREE_GOLD_AT";       // text: decimal Unix seconds of the last free gold
    static constexpr const char* kGuidanceSeen = "GUIDANCE_SEEN";    // integer 1: the first level's hint was shown
    static constexpr const char* kTheFirst = "THE_FIRST";            // integer 1
    static constexpr const char* kDifficulty = "DIFFICULTY";         // "EASY", "MEDIUM" or "HARD"
    static constexpr const char* kSelectedChain = "SELECTED_CHAIN";  // a network symbol
    static constexpr const char* kAmountSuffix = "_AMOUNT";          // symbol +: text, encrypted: decimal
    static constexpr const char* kLegacyGweiAmount = "gwei_amount";  // plain text of older versions
    static constexpr const char* kFirstTime = "FirstTime";           // text, encrypted: "yyyy-MM-dd hh:mm:ss"
    static constexpr const char* kTimestampId = "TIMESTAMP_ID";      // decimal Unix seconds
    static constexpr const char* kAppliedWithdrawals = "APPLIED_WITHDRAW_IDS";  // text: JSON array of _id texts
    static constexpr const char* kPendingWithdraws = "PENDING_WITHDRAWS";       // text: JSON array of Withdraw
    static constexpr const char* kPendingWinReports = "PENDING_WIN_REPORTS";    // text: JSON array of {ticket, level}
    static constexpr const char* kInstallSecret = "INSTALL_SECRET";             // text, encrypted: 64 hex digits
    static constexpr const char* kLeaderboardName = "LEADERBOARD_NAME";         // text: the name on the boards
    static constexpr const char* kShownInterstitial = "SHOWN_INTERSTITIAL";     // text, encrypted: count
    static constexpr const char* kShownRewarded = "SHOWN_REWARDED";             // text: count of watched rewarded ads
    static constexpr const char* kLanguage = "LANGUAGE";                       // text: a translation file's code ("DE")
    static constexpr const char* kReduceMotion = "REDUCE_MOTION";              // integer 0 or 1: less motion
    static constexpr const char* kTimeDisabled = "TIME_DISABLED";              // integer 0 or 1
    static constexpr const char* kMusicPlayer = "MusicPlayer";                 // integer 1
    static constexpr const char* kSoundPlayer = "SoundPlayer";                 // integer 1
    static constexpr const char* kRestartedSuffix = "_RESTARTED_PLAYER_REFS";  // product name +: integer 1
    static constexpr const char* kLevelDonePrefix = "LEVEL_";                  // + n (+ "-MEDIUM"): text "TERMINADO"
    static constexpr const char* kLevelDoneText = "TERMINADO";
    static constexpr const char* kEasySuffix = "-EASY";
    static constexpr const char* kMediumSuffix = "-MEDIUM";
    static constexpr const char* kHardSuffix = "-HARD";
    static constexpr const char* kBoost10 = "boost10";  // texts, never written; reported when present
    static constexpr const char* kBoost20 = "boost20";
    static constexpr const char* kBoost50 = "boost50";

    // Kept by the rate-this-app prompt.
    static constexpr const char* kNrOfSessions = "NrOfSessions";      // integer
    static constexpr const char* kFirstShow = "FirstShow";            // integer
    static constexpr const char* kNrOfEvents = "NrOfEvents";          // integer
    static constexpr const char* kTimeSinceStart = "TimeSinceStart";  // float
    static constexpr const char* kTimeSinceOpen = "TimeSinceOpen";    // text

    // Kept by the engine under the names earlier builds used.
    static constexpr const char* kEngineSessionCount = "unity.player_session_count";  // text
    static constexpr const char* kEngineSessionId = "unity.player_sessionid";         // text
    static constexpr const char* kEngineCloudUserId = "unity.cloud_userid";           // text
    static constexpr const char* kEngineGraphicsQuality = "UnityGraphicsQuality";     // integer

    // Keys built from a prefix and a level number or a symbol; numbers in plain digits.
    static std::string level(int n) { return kLevelPrefix + std::to_string(n); }
    static std::string high(int n) { return kHighPrefix + std::to_string(n); }
    static std::string stars(int n) { return kStarsPrefix + std::to_string(n); }
    static std::string amount(const std::string& symbol) { return symbol + kAmountSuffix; }
    static std::string levelDone(int n) { return kLevelDonePrefix + std::to_string(n); }
    static std::string levelDoneOn(int n, const char* difficultySuffix) { return levelDone(n) + difficultySuffix; }
    static std::string restarted(const std::string& productName) { return productName + kRestartedSuffix; }
};
