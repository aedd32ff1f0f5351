// The boards over either SQL store. The top of a board is one range of the index
// (game, board, score DESC, reached_at, unity_id, name), which holds every column the
// top needs, and stops after N rows whatever the board's size. A player's rank is the
// entries ahead of it: those of higher scores summed from the per-score counts (at most
// one row per level), those of the same score reached on earlier days summed from the
// per-score-and-day counts (a row a day), and those of the same score reached earlier
// on the same day counted in a range of the same index. Without the days a level that
// a million players share counts some twenty thousand entries for one rank.
#include "platform/base/Error.h"
#include "server/SqlStorage.h"

namespace server {

namespace {

// Columns arrive as optional text. NULL counts as 0, while text that is not a number, or is too
// large for 64 bits, makes std::stoll throw.
std::int64_t number(const std::optional<std::string>& v) { return v ? std::stoll(*v) : 0; }

// Expects the columns in the order unity_id, name, score, reached_at; both queries that feed it
// must select them so. The rank is handed in because one caller takes it from the row's position
// and the other from the query.
BoardEntry readEntry(const SqlRow& r, std::int64_t rank) {
    return BoardEntry{rank, r[0].value_or(""), r[1].value_or(""), number(r[2]), number(r[3])};
}

// The key names the game and the player but not the board, because a sign-in rewrites the name on
// the player's entries on every board. Sign-in, report and removal must use the same key for the
// same player: game "g" and player "p" give "board:g:p".
std::string playerLock(const std::string& game, const std::string& unityId) { return "board:" + game + ":" + unityId; }

// reached_at is in milliseconds.
constexpr std::int64_t kDayMillis = 86400000;

// The counts of an entry's score, and of its score on the day it was reached.
void countEntry(SqlConnection& c, const std::string& game, const std::string& board, std::int64_t score,
                std::int64_t reachedAt, int change) {
    // Adds the change to the row, or creates the row with it: 5 entries and a change of -1 leave
    // 4. A row that falls to 0 stays, and adds nothing to a sum.
    c.query(
        "INSERT INTO board_counts (game, board, score, entries) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (game, board, score) DO UPDATE SET entries = board_counts.entries + excluded.entries",
        {game, board, score, std::int64_t{change}});
    // The day is a whole number of days by integer division: 90000000 falls on day 1. The rank
    // query and the schema that first fills this table divide the same way; if one of them changed
    // alone, entries would be counted under the wrong day.
    c.query(
        "INSERT INTO board_day_counts (game, board, score, day, entries) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT (game, board, score, day) DO UPDATE SET entries = board_day_counts.entries + excluded.entries",
        {game, board, score, reachedAt / kDayMillis, std::int64_t{change}});
}

}  // namespace

// The three schema texts build on each other and must run in order: the next one copies
// board_scores and drops it, and the last reads the table that the copy made. board_players and
// boards stay as created here.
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

// Copies the player's name into each entry, so that the top of a board needs no join. The left
// join keeps scores whose player row is gone, under the name 'Player'. The copy must come before
// the drop, and the counts are taken from the copied entries. With the player ahead of the board
// in the primary key, all of a player's entries in a game lie together, which is how a rename
// finds them.
std::string leaderboardEntriesSchema() {
    return "CREATE TABLE board_entries (game TEXT NOT NULL, unity_id TEXT NOT NULL, board TEXT NOT NULL, "
           "  name TEXT NOT NULL, score BIGINT NOT NULL, reached_at BIGINT NOT NULL, "
           "  PRIMARY KEY (game, unity_id, board));"
           "INSERT INTO board_entries (game, unity_id, board, name, score, reached_at) "
           "  SELECT s.game, s.unity_id, s.board, COALESCE(p.name, 'Player'), s.score, s.reached_at "
           "  FROM board_scores s LEFT JOIN board_players p ON p.game = s.game AND p.unity_id = s.unity_id;"
           "DROP TABLE board_scores;"
           "CREATE INDEX board_entries_order ON board_entries (game, board, score DESC, reached_at, unity_id, name);"
           "CREATE TABLE board_counts (game TEXT NOT NULL, board TEXT NOT NULL, score BIGINT NOT NULL, "
           "  entries BIGINT NOT NULL, PRIMARY KEY (game, board, score));"
           "INSERT INTO board_counts (game, board, score, entries) "
           "  SELECT game, board, score, COUNT(*) FROM board_entries GROUP BY game, board, score;";
}

// Fills the day counts from the entries already stored, so that ranks are right from the start.
// The divisor is written out and has to equal kDayMillis.
std::string leaderboardDaysSchema() {
    return "CREATE TABLE board_day_counts (game TEXT NOT NULL, board TEXT NOT NULL, score BIGINT NOT NULL, "
           "  day BIGINT NOT NULL, entries BIGINT NOT NULL, PRIMARY KEY (game, board, score, day));"
           "INSERT INTO board_day_counts (game, board, score, day, entries) "
           "  SELECT game, board, score, reached_at / 86400000, COUNT(*) FROM board_entries "
           "  GROUP BY game, board, score, reached_at / 86400000;";
}

// The first sign-in binds an identifier to its secret; later ones must bring the same secret and
// may change the name.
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
            // A player the operator released keeps its entries: they take the new name.
            c->query("UPDATE board_entries SET name = ? WHERE game = ? AND unity_id = ?", {p.name, p.game, p.unityId});
            return BoardSignIn::kRegistered;
        }
        // Returns before any write, so a foreign secret changes neither the name nor the time of
        // the last sign-in.
        if (!sameSecret(rows[0][0].value_or(""), p.secretHash)) return BoardSignIn::kSecretMismatch;
        c->query("UPDATE board_players SET name = ?, updated_at = ? WHERE game = ? AND unity_id = ?",
                 {p.name, p.updatedAt, p.game, p.unityId});
        // The entries hold their own copy of the name, so it changes in the same transaction as
        // the player row. Neither the order nor the counts depend on the name, so ranks stay as
        // they are.
        c->query("UPDATE board_entries SET name = ? WHERE game = ? AND unity_id = ?", {p.name, p.game, p.unityId});
        return BoardSignIn::kRenamed;
    });
}

BoardReport SqlStorage::reportBoardScore(const std::string& game, const std::string& board, const std::string& unityId,
                                         const std::string& hash, std::int64_t score, std::int64_t now) {
    Lease c(*this);
    return writeTransaction(*c, playerLock(game, unityId), [&] {
        auto player =
            c->query("SELECT secret_hash, name FROM board_players WHERE game = ? AND unity_id = ?", {game, unityId});
        if (player.empty()) return BoardReport{BoardReport::Kind::kUnknownPlayer, 0};
        if (!sameSecret(player[0][0].value_or(""), hash)) return BoardReport{BoardReport::Kind::kSecretMismatch, 0};
        // The time is read along with the score because the old day's count has to be lowered if
        // the score is replaced.
        auto stored =
            c->query("SELECT score, reached_at FROM board_entries WHERE game = ? AND unity_id = ? AND board = ?",
                     {game, unityId, board});
        // A first score counts as raised whatever its value, even 0. It also records the board,
        // unless an earlier player's score has done so.
        if (stored.empty()) {
            c->query(
                "INSERT INTO boards (game, board, created_at) VALUES (?, ?, ?) ON CONFLICT (game, board) DO NOTHING",
                {game, board, now});
            c->query(
                "INSERT INTO board_entries (game, unity_id, board, name, score, reached_at) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {game, unityId, board, player[0][1].value_or(""), score, now});
            countEntry(*c, game, board, score, now, +1);
            return BoardReport{BoardReport::Kind::kRaised, score};
        }
        // An equal score is kept too: a second report of 12 does not move the time, so the player
        // holds the place among equals that the first one earned.
        const std::int64_t best = number(stored[0][0]);
        // Only a higher score replaces the stored one, and with it the time it was reached.
        if (score <= best) return BoardReport{BoardReport::Kind::kKept, best};
        c->query("UPDATE board_entries SET score = ?, reached_at = ? WHERE game = ? AND unity_id = ? AND board = ?",
                 {score, now, game, unityId, board});
        // The old entry is taken out under its old score and old time, which were read before the
        // update. A score of 10 from day 3 raised to 12 on day 5 lowers the counts of 10 and of 10
        // on day 3, and raises those of 12 and of 12 on day 5. Both calls belong to the update's
        // transaction; leaving one out would shift the ranks of others for good.
        countEntry(*c, game, board, best, number(stored[0][1]), -1);
        countEntry(*c, game, board, score, now, +1);
        return BoardReport{BoardReport::Kind::kRaised, score};
    });
}

// The order has to agree with the comparisons in boardEntry, or a player's own row would show
// another rank than the list.
std::vector<BoardEntry> SqlStorage::boardTop(const std::string& game, const std::string& board, int count) {
    Lease c(*this);
    auto rows = c->query(
        "SELECT unity_id, name, score, reached_at FROM board_entries WHERE game = ? AND board = ? "
        "ORDER BY score DESC, reached_at, unity_id LIMIT ?",
        {game, board, std::int64_t{count}});
    std::vector<BoardEntry> out;
    out.reserve(rows.size());
    // The rows start at the top of the board, so the position is the rank: the size is read before
    // the row is added, which gives the first row 1.
    for (const auto& r : rows) out.push_back(readEntry(r, static_cast<std::int64_t>(out.size()) + 1));
    return out;
}

// The rank is 1 plus four counts that do not overlap: higher scores, the same score on earlier
// days, the same score earlier that day, and the same millisecond with a smaller identifier. For a
// score of 12 reached at 90000000, with 3 entries above 12, 2 at 12 on day 0, one at 12 reached at
// 87000000 and none in the same millisecond, that is 1 + 3 + 2 + 1 + 0 = 7. SUM over no rows is
// NULL, hence the COALESCE; COUNT gives 0 by itself. The parameters are positional: a pair of game
// and board for each count.
std::optional<BoardEntry> SqlStorage::boardEntry(const std::string& game, const std::string& board,
                                                 const std::string& unityId) {
    Lease c(*this);
    // One statement, so the entry and the counts ahead of it come from one snapshot.
    auto rows = c->query(
        "WITH me AS (SELECT unity_id, name, score, reached_at FROM board_entries "
        "  WHERE game = ? AND unity_id = ? AND board = ?) "
        "SELECT me.unity_id, me.name, me.score, me.reached_at, 1 "
        "+ COALESCE((SELECT SUM(c.entries) FROM board_counts c WHERE c.game = ? AND c.board = ? "
        "   AND c.score > me.score), 0) "
        "+ COALESCE((SELECT SUM(d.entries) FROM board_day_counts d WHERE d.game = ? AND d.board = ? "
        "   AND d.score = me.score AND d.day < me.reached_at / 86400000), 0) "
        "+ (SELECT COUNT(*) FROM board_entries b WHERE b.game = ? AND b.board = ? AND b.score = me.score "
        "   AND b.reached_at >= (me.reached_at / 86400000) * 86400000 AND b.reached_at < me.reached_at) "
        "+ (SELECT COUNT(*) FROM board_entries b WHERE b.game = ? AND b.board = ? AND b.score = me.score "
        "   AND b.reached_at = me.reached_at AND b.unity_id < me.unity_id) FROM me",
        {game, unityId, board, game, board, game, board, game, board, game, board});
    // The outer SELECT reads from the player's own entry, so without one there is no row at all,
    // not a row with rank 1.
    if (rows.empty()) return std::nullopt;
    return readEntry(rows[0], number(rows[0][4]));
}

// Oldest board first, with the name settling equal times. A board stays listed after its last
// entry is removed, as removal leaves this table alone.
std::vector<std::string> SqlStorage::boards(const std::string& game) {
    Lease c(*this);
    auto rows = c->query("SELECT board FROM boards WHERE game = ? ORDER BY created_at, board", {game});
    std::vector<std::string> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(r[0].value_or(""));
    return out;
}

bool SqlStorage::removeBoardEntry(const std::string& game, const std::string& board, const std::string& unityId) {
    Lease c(*this);
    return writeTransaction(*c, playerLock(game, unityId), [&] {
        // RETURNING hands back the score and time of the deleted row, which name the two counts to
        // lower.
        auto removed = c->query(
            "DELETE FROM board_entries WHERE game = ? AND unity_id = ? AND board = ? RETURNING score, reached_at",
            {game, unityId, board});
        // With nothing deleted the counts are left alone, so removing an entry twice lowers them
        // once.
        if (removed.empty()) return false;
        countEntry(*c, game, board, number(removed[0][0]), number(removed[0][1]), -1);
        return true;
    });
}

// Deletes the player row and with it the hold of the old secret; entries and counts stay, so ranks
// do not move. Until somebody signs in again under the identifier, with any valid secret, reports
// for it end as kUnknownPlayer.
bool SqlStorage::releaseBoardPlayer(const std::string& game, const std::string& unityId) {
    Lease c(*this);
    return !c->query("DELETE FROM board_players WHERE game = ? AND unity_id = ? RETURNING unity_id", {game, unityId})
                .empty();
}

}  // namespace server
