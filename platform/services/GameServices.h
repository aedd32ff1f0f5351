// What the game needs of a game-services platform: sign the local player in, tell
// whether the local player is signed in, report a score to a leaderboard, and read a
// leaderboard's top entries with the local player's own row. Every completion comes
// on a later frame than the call that caused it, never inside the call, so a
// completion may call the services again without the calls nesting.
//
// Completions are plain callbacks: one that refers to a scene object must check that
// the object still lives (an ObjectHandle) when it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Locator.h"

namespace engine {

struct LeaderboardEntry {
    std::int64_t rank = 0;  // 1 for the best
    std::string displayName;
    std::int64_t score = 0;
};

struct LeaderboardView {
    std::vector<LeaderboardEntry> top;  // best first
    // The local player's row, wherever it ranks; nothing when the player has no score
    // on the board.
    std::optional<LeaderboardEntry> localPlayer;
};

class GameServices : public Locator<GameServices> {
  public:
    using Completion = std::function<void(bool success)>;
    using BoardCompletion = std::function<void(bool success, const LeaderboardView& view)>;

    virtual ~GameServices() = default;

    // Signs the local player in; once signed in, the player stays so for the process.
    virtual void signIn(Completion done) = 0;
    virtual bool isSignedIn() const = 0;
    // Reports a score of the signed-in player; fails when no player is signed in.
    virtual void reportScore(std::int64_t score, const std::string& leaderboardId, Completion done) = 0;
    // Changes the signed-in player's name on every board; fails when no player is
    // signed in or the name is refused.
    virtual void setDisplayName(const std::string& name, Completion done) = 0;
    // The best `count` entries of the board, and the local player's row when known.
    virtual void loadBoard(const std::string& leaderboardId, int count, BoardCompletion done) = 0;
};

}  // namespace engine
