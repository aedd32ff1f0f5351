// The game services' boards the service keeps: players who signed in to a game with
// their installation's secret, and per board each player's best score. A board is
// ordered by score, highest first; of equal scores the one reached earlier ranks
// higher, and the identifier settles the rest, so every entry has a rank of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

struct BoardPlayer {
    std::string game;
    std::string unityId;
    std::string name;        // trimmed, 1 to 24 printable characters
    std::string secretHash;  // SHA-256 of the secret, in hex: the secret itself is never stored
    std::int64_t updatedAt = 0;
};

struct BoardEntry {
    std::int64_t rank = 0;  // 1 for the best
    std::string unityId;
    std::string name;
    std::int64_t score = 0;
    std::int64_t reachedAt = 0;  // when the score was first reached (milliseconds)
};

enum class BoardSignIn { kRegistered, kRenamed, kSecretMismatch };

struct BoardReport {
    enum class Kind { kRaised, kKept, kUnknownPlayer, kSecretMismatch };
    Kind kind = Kind::kRaised;
    std::int64_t best = 0;  // the stored score after the report
};

inline constexpr std::size_t kBoardNameLimit = 24;
inline constexpr int kBoardTopLimit = 100;

// A board identifier: letters, digits, ".", "_", "-"; 1 to 64 characters.
bool isValidBoardId(std::string_view id);
// The installation secret as the game makes it: 64 lower-case hex digits.
bool isValidSecret(std::string_view secret);
// The name with blanks around it trimmed, or nothing when it is not 1 to 24 printable
// characters of valid UTF-8 (no control, line-breaking or direction-changing characters).
std::optional<std::string> cleanDisplayName(std::string_view name);
// A score as sent: plain decimal digits without a leading zero, 0 to maximum.
std::optional<std::int64_t> parseBoardScore(std::string_view text, std::int64_t maximum);
// SHA-256 in lower-case hex.
std::string secretHash(std::string_view secret);
// Compares two texts in a time that depends only on their lengths.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace server
