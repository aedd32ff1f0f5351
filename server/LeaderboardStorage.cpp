// The boards over either SQL store. One index, (game, board, score DESC, reached_at,
// unity_id), serves both the top of a board (a range read that stops after N rows)
// and a player's rank (counts of the entries ahead of it, each a range of the index).
#include "platform/core/Error.h"
#include "server/SqlStorage.h"

namespace server {

namespace {

std::int64_t number(const std::optional<std::string>& v) { return v ? std::stoll(*v) : 0; }

BoardEntry readEntry(const SqlRow& r, std::int64_t rank) {
    return BoardEntry{rank, r[0].value_or(""), r[1].value_or(""), number(r[2]), number(r[3])};
}

// What a board shows for a player whose registration the operator released, until it
// signs in again.
constexpr const char* kReleasedName = "Player";

std::string playerLock(const std::string& game, const std::string& unityId) { return "board:" + game + ":" + unityId; }

}  // namespace

std::string leaderboardSchema() {
    return "CREATE TABLE board_players (game TEXT NOT NULL, unity_id TEXT NOT NULL, name TEXT NOT NULL, "
           "  secret_hash TEXT NOT NULL, created_at BIGINT NOT NULL, updated_at BIGINT NOT NULL, "
           "  PRIMARY KEY (game, unity_id));"
           "CREATE TABLE boards (game TEXT NOT NULL, board TEXT NOT NULL, created_at BIGINT NOT NULL, "
           "  PRIMARY KEY (game, board));"
           "CREATE TABLE board_scores (game TEXT NOT NULL, board TEXT NOT NULL, unity_id TEXT NOT NULL, "
           "  score BIGINT NOT NULL, reached_at BIGINT NOT NULL, PRIMARY KEY (game, board, unity_id));"
           "CREATE INDEX board_scores_order ON board_scores (game, board, score DESC, reached_at, unity_id);";
}

BoardSignIn SqlStorage::signInBoardPlayer(const BoardPlayer& p) {
    Lease c(*this);
    return writeTransaction(*c, playerLock(p.game, p.unityId), [&] {
        auto rows =
            c->query("SELECT secret_hash FROM board_players WHERE game = ? AND unity_id = ?", {p.game, p.unityId});
        if (rows.empty()) {
            c->query(
                "INSERT INTO board_players (game, unity_id, name, secret_hash, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {p.game, p.unityId, p.name, p.secretHash, p.updatedAt, p.updatedAt});
            return BoardSignIn::kRegistered;
        }
        if (!sameSecret(rows[0][0].value_or(""), p.secretHash)) return BoardSignIn::kSecretMismatch;
        c->query("UPDATE board_players SET name = ?, updated_at = ? WHERE game = ? AND unity_id = ?",
                 {p.name, p.updatedAt, p.game, p.unityId});
        return BoardSignIn::kRenamed;
    });
}

BoardReport SqlStorage::reportBoardScore(const std::string& game, const std::string& board, const std::string& unityId,
                                         const std::string& hash, std::int64_t score, std::int64_t now) {
    Lease c(*this);
    return writeTransaction(*c, playerLock(game, unityId), [&] {
        auto player =
            c->query("SELECT secret_hash FROM board_players WHERE game = ? AND unity_id = ?", {game, unityId});
        if (player.empty()) return BoardReport{BoardReport::Kind::kUnknownPlayer, 0};
        if (!sameSecret(player[0][0].value_or(""), hash)) return BoardReport{BoardReport::Kind::kSecretMismatch, 0};
        c->query("INSERT INTO boards (game, board, created_at) VALUES (?, ?, ?) ON CONFLICT (game, board) DO NOTHING",
                 {game, board, now});
        // Only a higher score replaces the stored one, and with it the time it was reached.
        auto raised = c->query(
            "INSERT INTO board_scores (game, board, unity_id, score, reached_at) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT (game, board, unity_id) DO UPDATE SET score = excluded.score, reached_at = "
            "excluded.reached_at "
            "WHERE excluded.score > board_scores.score RETURNING score",
            {game, board, unityId, score, now});
        if (!raised.empty()) return BoardReport{BoardReport::Kind::kRaised, number(raised[0][0])};
        auto stored = c->query("SELECT score FROM board_scores WHERE game = ? AND board = ? AND unity_id = ?",
                               {game, board, unityId});
        if (stored.empty()) throw engine::Error("a board entry vanished inside its own transaction");
        return BoardReport{BoardReport::Kind::kKept, number(stored[0][0])};
    });
}

std::vector<BoardEntry> SqlStorage::boardTop(const std::string& game, const std::string& board, int count) {
    Lease c(*this);
    auto rows = c->query(
        "SELECT s.unity_id, COALESCE(p.name, ?), s.score, s.reached_at FROM board_scores s "
        "LEFT JOIN board_players p ON p.game = s.game AND p.unity_id = s.unity_id "
        "WHERE s.game = ? AND s.board = ? ORDER BY s.score DESC, s.reached_at, s.unity_id LIMIT ?",
        {std::string(kReleasedName), game, board, std::int64_t{count}});
    std::vector<BoardEntry> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(readEntry(r, static_cast<std::int64_t>(out.size()) + 1));
    return out;
}

std::optional<BoardEntry> SqlStorage::boardEntry(const std::string& game, const std::string& board,
                                                 const std::string& unityId) {
    Lease c(*this);
    // One statement, so the entry and the counts ahead of it come from one snapshot.
    auto rows = c->query(
        "WITH me AS (SELECT s.unity_id, COALESCE(p.name, ?) AS name, s.score, s.reached_at FROM board_scores s "
        "  LEFT JOIN board_players p ON p.game = s.game AND p.unity_id = s.unity_id "
        "  WHERE s.game = ? AND s.board = ? AND s.unity_id = ?) "
        "SELECT me.unity_id, me.name, me.score, me.reached_at, 1 "
        "+ (SELECT COUNT(*) FROM board_scores b WHERE b.game = ? AND b.board = ? AND b.score > me.score) "
        "+ (SELECT COUNT(*) FROM board_scores b WHERE b.game = ? AND b.board = ? AND b.score = me.score "
        "   AND b.reached_at < me.reached_at) "
        "+ (SELECT COUNT(*) FROM board_scores b WHERE b.game = ? AND b.board = ? AND b.score = me.score "
        "   AND b.reached_at = me.reached_at AND b.unity_id < me.unity_id) FROM me",
        {std::string(kReleasedName), game, board, unityId, game, board, game, board, game, board});
    if (rows.empty()) return std::nullopt;
    return readEntry(rows[0], number(rows[0][4]));
}

std::vector<std::string> SqlStorage::boards(const std::string& game) {
    Lease c(*this);
    auto rows = c->query("SELECT board FROM boards WHERE game = ? ORDER BY created_at, board", {game});
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r[0].value_or(""));
    return out;
}

bool SqlStorage::removeBoardEntry(const std::string& game, const std::string& board, const std::string& unityId) {
    Lease c(*this);
    return !c->query("DELETE FROM board_scores WHERE game = ? AND board = ? AND unity_id = ? RETURNING unity_id",
                     {game, board, unityId})
                .empty();
}

bool SqlStorage::releaseBoardPlayer(const std::string& game, const std::string& unityId) {
    Lease c(*this);
    return !c->query("DELETE FROM board_players WHERE game = ? AND unity_id = ? RETURNING unity_id", {game, unityId})
                .empty();
}

}  // namespace server
