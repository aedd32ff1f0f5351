// The game services' endpoints: a player signs in to a game with its installation's
// secret (sent in the X-Fizzmarrow-Secret header), reports scores with it, and anyone
// reads a board's top and a player's rank; the board's web page reads the same.
//
//   POST /leaderboards/{game}/players            form unityId, name       sign in (register or rename)
//   POST /leaderboards/{game}/{board}/scores     form unityId, score      report a score
//   GET  /leaderboards/{game}                                             the game's boards
//   GET  /leaderboards/{game}/{board}?top=N&player=ID                     the top N, and that player's row
//   GET  /leaderboards/{game}/{board}/players/{id}                        one player's row
//   GET  /leaderboard.html?game=...&board=...                             the web page
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/HttpServer.h"
#include "server/RouteTable.h"
#include "server/Storage.h"

namespace server {

inline constexpr const char* kSecretHeader = "X-Fizzmarrow-Secret";

// The game's one board (the game names it so).
inline constexpr const char* kGameBoard = "LeaderBoard_Fizzmarrow";

struct LeaderboardOptions {
    // A score is a best level: 0 to the number of levels of the game's level table.
    std::int64_t levelCount = 50;
    // The boards that exist; a request names one of them and never makes another.
    std::vector<std::string> boards = {kGameBoard};
};

class LeaderboardRoutes {
  public:
    LeaderboardRoutes(Storage& storage, LeaderboardOptions options);

    // The reply when the address is one of the boards', nothing otherwise.
    std::optional<HttpResponse> handle(const HttpRequest& request, const HttpClient& client,
                                       const std::vector<std::string>& segments,
                                       const std::map<std::string, std::string>& query,
                                       std::string_view* pattern = nullptr);
    // The boards' page from memory, on a network thread; nothing for everything else.
    std::optional<HttpResponse> quickAnswer(const HttpRequest& request, const std::vector<std::string>& segments);
    // The pattern of the boards' route that takes these segments; empty when none does.
    static std::string_view patternOf(const std::vector<std::string>& segments);

  private:
    static const std::vector<Route<LeaderboardRoutes>>& routes();
    bool configured(const std::string& board) const;
    HttpResponse signIn(const HttpRequest& request, const std::string& game);
    HttpResponse report(const HttpRequest& request, const std::string& game, const std::string& board);
    HttpResponse listBoards(const HttpRequest& request, const std::string& game);
    HttpResponse top(const HttpRequest& request, const std::string& game, const std::string& board,
                     const std::map<std::string, std::string>& query);
    HttpResponse player(const HttpRequest& request, const std::string& game, const std::string& board,
                        const std::string& unityId);

    Storage& storage_;
    LeaderboardOptions options_;
};

// {"rank":1,"name":"...","score":12}: what anyone may read of an entry.
engine::JsonValue boardEntryJson(const BoardEntry& entry);

}  // namespace server
