#include "server/SqlStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/base/Error.h"
#include "server/Amount.h"
#include "server/Leaderboard.h"
#include "server/Text.h"

namespace server {

namespace {

// A request that broke a rule, thrown out of its write so that everything it changed is undone.
struct RuleBroken {
    // Reaches the caller as an ordinary return value: insertWithdrawal catches the exception once
    // the write has been undone.
    InsertOutcome outcome;
};

// readWithdrawal reads these columns by index, from seq at 0 to review at 21, so a column put in
// the middle shifts every later one there. amount_key is left out because it serves comparisons in
// SQL and has no place in a Withdrawal.
const char* kWithdrawalColumns =
    "seq, id, game, transaction_hash, email, network, wallet_address, unity_id, wei_requested, status, error_on, "
    "error_reason, pending_on, completed_on, snapshot, created_at, updated_at, version, source, framework_id, "
    "reported_at, review";

// NULL reads as 0, so a column where "not set" must differ from 0 goes through toOptInt instead.
// Text that is no number makes std::stoll throw.
std::int64_t toInt(const std::optional<std::string>& v) { return v ? std::stoll(*v) : 0; }
std::optional<std::int64_t> toOptInt(const std::optional<std::string>& v) {
    if (!v) return std::nullopt;
    return std::stoll(*v);
}
std::string toText(const std::optional<std::string>& v) { return v.value_or(""); }
// An empty optional becomes the variant's monostate, which is how NULL is passed as a parameter; a
// plain empty string would be stored as text and would fail the IS NULL tests.
SqlValue optValue(const std::optional<std::string>& v) { return v ? SqlValue{*v} : SqlValue{}; }
SqlValue optValue(const std::optional<std::int64_t>& v) { return v ? SqlValue{*v} : SqlValue{}; }
// A PostgreSQL array literal of texts, each quoted, so that no text can end its element.
std::string postgresTextArray(const std::vector<std::string>& texts) {
    // Quotes and backslashes inside a text get a backslash before them: the texts a and b"c give
    // {"a","b\"c"}, and an empty list gives {}.
    std::string out = "{";
    for (const auto& t : texts) {
        // The opening brace is already one character, so a longer string means an element came
        // before and needs a comma after it.
        if (out.size() > 1) out += ',';
        out += '"';
        for (char ch : t) {
            if (ch == '"' || ch == '\\') out += '\\';
            out += ch;
        }
        out += '"';
    }
    out += '}';
    return out;
}

// "0.50" and "0.5" are one amount when telling repeated requests apart.
std::string amountKeyOf(const Withdrawal& w) { return normalizeAmount(w.weiRequested); }

// Expects a row selected with kWithdrawalColumns. Nullable texts such as the transaction hash are
// copied as optionals, while the others pass through toText, where NULL and an empty text become
// the same.
Withdrawal readWithdrawal(const SqlRow& r) {
    Withdrawal w;
    w.seq = toInt(r[0]);
    w.id = toText(r[1]);
    w.game = toText(r[2]);
    w.transactionHash = r[3];
    w.email = toText(r[4]);
    w.network = toText(r[5]);
    w.walletAddress = toText(r[6]);
    w.unityId = toText(r[7]);
    w.weiRequested = toText(r[8]);
    w.status = toText(r[9]);
    w.errorOn = toOptInt(r[10]);
    w.errorReason = r[11];
    w.pendingOn = toInt(r[12]);
    w.completedOn = toOptInt(r[13]);
    w.snapshot = toText(r[14]);
    w.createdAt = toInt(r[15]);
    w.updatedAt = toInt(r[16]);
    w.version = static_cast<int>(toInt(r[17]));
    w.source = toText(r[18]);
    w.frameworkId = r[19];
    w.reportedAt = toOptInt(r[20]);
    w.review = r[21];
    return w;
}

// Sorts by seq because UPDATE ... RETURNING promises no row order and history selects the newest
// first. Callers get the oldest request first in both cases.
std::vector<Withdrawal> readWithdrawals(const std::vector<SqlRow>& rows) {
    std::vector<Withdrawal> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(readWithdrawal(r));
    std::sort(out.begin(), out.end(), [](const Withdrawal& a, const Withdrawal& b) { return a.seq < b.seq; });
    return out;
}

// The indexes follow the column list in networks(), so the two have to change together. The
// disabled flag is an integer in both stores, and anything but 0 counts as true.
Network readNetwork(const SqlRow& r) {
    Network n;
    n.symbol = toText(r[0]);
    n.position = static_cast<int>(toInt(r[1]));
    n.unitName = toText(r[2]);
    n.placeholder = toText(r[3]);
    n.minWithdrawal = toText(r[4]);
    n.decimals = static_cast<int>(toInt(r[5]));
    n.disabled = toInt(r[6]) != 0;
    n.baseReward = toText(r[7]);
    return n;
}

}  // namespace

std::vector<std::string> migrationSteps(SqlDialect dialect) {
    const std::string seq =
        dialect == SqlDialect::kSqlite ? "seq INTEGER PRIMARY KEY AUTOINCREMENT" : "seq BIGSERIAL PRIMARY KEY";
    return {
        "CREATE TABLE settings (name TEXT PRIMARY KEY, value TEXT NOT NULL);"
        "CREATE TABLE networks (symbol TEXT PRIMARY KEY, position INTEGER NOT NULL, unit_name TEXT NOT NULL, "
        "  placeholder TEXT NOT NULL, min_withdrawal TEXT NOT NULL, decimals INTEGER NOT NULL, "
        "  disabled INTEGER NOT NULL DEFAULT 0, base_reward TEXT NOT NULL);"
        "CREATE TABLE frameworks (id TEXT PRIMARY KEY, sub TEXT NOT NULL, game TEXT NOT NULL, network TEXT NOT NULL, "
        "  unity_id TEXT NOT NULL, snapshot TEXT NOT NULL, created_at BIGINT NOT NULL, used_at BIGINT);"
        "CREATE TABLE withdrawals (" +
            seq +
            ", id TEXT NOT NULL UNIQUE, game TEXT NOT NULL, transaction_hash TEXT, "
            "  email TEXT NOT NULL, network TEXT NOT NULL, wallet_address TEXT NOT NULL, unity_id TEXT NOT NULL, "
            "  wei_requested TEXT NOT NULL, amount_key TEXT NOT NULL, status TEXT NOT NULL, error_on BIGINT, "
            "  error_reason TEXT, pending_on BIGINT NOT NULL, completed_on BIGINT, snapshot TEXT NOT NULL, "
            "  created_at BIGINT NOT NULL, updated_at BIGINT NOT NULL, version INTEGER NOT NULL, "
            "  source TEXT NOT NULL, framework_id TEXT, reported_at BIGINT);"
            "CREATE INDEX withdrawals_player ON withdrawals (unity_id, game, seq);"
            "CREATE INDEX withdrawals_unreported ON withdrawals (unity_id, game) "
            "  WHERE source = 'web' AND reported_at IS NULL;"
            "CREATE INDEX withdrawals_status ON withdrawals (status, seq);"
            "CREATE INDEX withdrawals_repeat ON withdrawals (unity_id, network, wallet_address, amount_key, "
            "  created_at);"
            "CREATE INDEX withdrawals_reported ON withdrawals (unity_id, reported_at) WHERE reported_at IS NOT NULL;",
        leaderboardSchema(),
        leaderboardEntriesSchema(),
        // Installation secrets, kept as their SHA-256 only.
        "CREATE TABLE installations (unity_id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, bound_at BIGINT NOT NULL);",
        "CREATE TABLE refunds (id TEXT PRIMARY KEY, withdrawal_id TEXT NOT NULL UNIQUE, unity_id TEXT NOT NULL, "
        "  game TEXT NOT NULL, network TEXT NOT NULL, amount TEXT NOT NULL, created_at BIGINT NOT NULL, "
        "  reported_at BIGINT);"
        "CREATE INDEX refunds_unreported ON refunds (unity_id, game) WHERE reported_at IS NULL;",
        // What each installation can still hold per network (server/BalanceBound.h), the
        // operator's review flags, and the sweep of frameworks past their lifetime.
        "CREATE TABLE balance_bounds (unity_id TEXT NOT NULL, network TEXT NOT NULL, headroom TEXT NOT NULL, "
        "  checked_at BIGINT NOT NULL, PRIMARY KEY (unity_id, network));"
        "ALTER TABLE withdrawals ADD COLUMN review TEXT;"
        "CREATE INDEX frameworks_created ON frameworks (created_at);",
        // Replies by status, refusals by reason, errors by kind, summed over every instance.
        "CREATE TABLE counters (name TEXT PRIMARY KEY, count BIGINT NOT NULL);",
        // The ledger (server/Ledger.h). Every installation the store knows at this step is
        // remembered, so that its first request may open its account from its snapshot;
        // any other starts at zero. Payees are counted per day across installations.
        "CREATE TABLE ledger_entries (id TEXT PRIMARY KEY, unity_id TEXT NOT NULL, network TEXT NOT NULL, "
        "  kind TEXT NOT NULL, amount TEXT NOT NULL, balance TEXT NOT NULL, reference TEXT NOT NULL, "
        "  reason TEXT NOT NULL, created_at BIGINT NOT NULL);"
        "CREATE INDEX ledger_entries_player ON ledger_entries (unity_id, created_at);"
        "CREATE TABLE ledger_accounts (unity_id TEXT NOT NULL, network TEXT NOT NULL, balance TEXT NOT NULL, "
        "  PRIMARY KEY (unity_id, network));"
        "CREATE TABLE ledger_known (unity_id TEXT PRIMARY KEY, opened_at BIGINT);"
        "INSERT INTO ledger_known (unity_id) SELECT unity_id FROM withdrawals UNION SELECT unity_id FROM frameworks "
        "  UNION SELECT unity_id FROM installations UNION SELECT unity_id FROM balance_bounds "
        "  UNION SELECT unity_id FROM board_players;"
        "CREATE TABLE level_tickets (id TEXT PRIMARY KEY, unity_id TEXT NOT NULL, game TEXT NOT NULL, "
        "  level INTEGER NOT NULL, difficulty TEXT NOT NULL, network TEXT NOT NULL, reward TEXT NOT NULL, "
        "  issued_at BIGINT NOT NULL, earliest_win BIGINT NOT NULL, closed_at BIGINT, outcome TEXT);"
        "CREATE INDEX level_tickets_open ON level_tickets (unity_id) WHERE closed_at IS NULL;"
        "CREATE INDEX level_tickets_won ON level_tickets (unity_id, game, level) WHERE outcome = 'won';"
        "CREATE TABLE acknowledgements (id TEXT PRIMARY KEY, unity_id TEXT NOT NULL, acknowledged_at BIGINT NOT NULL);"
        "CREATE TABLE payee_days (payee TEXT NOT NULL, day BIGINT NOT NULL, total TEXT NOT NULL, "
        "  PRIMARY KEY (payee, day));"
        "CREATE TABLE payee_installations (payee TEXT NOT NULL, unity_id TEXT NOT NULL, "
        "  PRIMARY KEY (payee, unity_id));",
        leaderboardDaysSchema(),
    };
}

// Opens one connection at once and puts it back in the pool. The capacity is at least 1, because
// with 0 a call to acquire would wait forever.
SqlStorage::SqlStorage(SqlDialect dialect, Opener opener, int connections, std::optional<std::string> localFolder)
    : dialect_(dialect),
      opener_(std::move(opener)),
      capacity_(std::max(1, connections)),
      localFolder_(std::move(localFolder)) {
    release(acquire());  // fail at start, not at the first request, when the store cannot be opened
    // groupCommit_ stays null here, and insertWithdrawal then gives each request a transaction of
    // its own.
    if (storageBaseline()) return;
    // The shared commits borrow as the writer, so they tend to get the same connection back, along
    // with whatever statements it has kept prepared.
    auto borrow = [this](const std::function<void(SqlConnection&)>& body) {
        Lease c(*this, true);
        body(*c);
    };
    // On a connection other than the writer's, which the next commit wants.
    auto tidy = [this] {
        Lease c(*this);
        c->tidy();
    };
    if (dialect_ == SqlDialect::kSqlite) {
        // BEGIN IMMEDIATE takes SQLite's write lock before the first read. With a plain BEGIN, a
        // transaction that reads first can fail when it tries to write after another one has
        // written. As SQLite has one writer at a time, no locks per player are passed.
        groupCommit_ = std::make_unique<GroupCommit>(borrow, "BEGIN IMMEDIATE", tidy);
    } else {
        // A batch saves each request its own transaction, and its requests' statements go
        // to the server together, a round trip for each step of all of them. The players'
        // locks are taken in one order, so that two instances batching the same players
        // never wait on each other in a circle. One text for any number of players, so
        // that the connection keeps one statement.
        groupCommit_ = std::make_unique<GroupCommit>(
            borrow, "BEGIN", tidy, [](SqlConnection& c, const std::vector<std::string>& keys) {
                static const std::string sql =
                    "SELECT pg_advisory_xact_lock(s.h) FROM (SELECT DISTINCT hashtext(k) AS h "
                    "FROM unnest(?::text[]) AS k ORDER BY h) AS s";
                c.query(sql, {postgresTextArray(keys)});
            });
    }
}

// Tries the cheapest source first: the connection kept for the writer if the writer asks, then an
// idle one, then a new one while below capacity. When all are out it waits. open_ counts idle and
// borrowed connections alike, so it is the number that must not pass capacity_.
std::unique_ptr<SqlConnection> SqlStorage::acquire(bool forWriter) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (forWriter && writerIdle_) return std::move(writerIdle_);
        if (!idle_.empty()) {
            // Takes the connection released last, so a quiet store keeps using a few warm
            // connections rather than going round all of them.
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return c;
        }
        if (open_ < capacity_) {
            // The place is counted before the mutex is let go, so two threads cannot both take the
            // last one. Opening happens outside the mutex because it may take long, and others
            // must be able to release meanwhile.
            ++open_;
            lock.unlock();
            try {
                return opener_();
            } catch (...) {
                // A failed opening gives its place back and wakes one waiter, which may now try to
                // open a connection itself. Without this, every failure would shrink the pool for
                // good.
                std::lock_guard relock(mutex_);
                --open_;
                available_.notify_one();
                throw;
            }
        }
        // An ordinary caller takes the writer's connection only when nothing else is idle and the
        // pool is full. With a capacity of 1 this is what lets reads run at all once the writer
        // has returned its connection.
        if (writerIdle_) return std::move(writerIdle_);
        // The loop checks everything again after waking, since another thread may have taken the
        // connection first or the wake may be spurious.
        available_.wait(lock);
    }
}

// A null or unhealthy connection is not put back; lowering open_ makes room for acquire to open a
// fresh one. The writer's connection gets its own slot while that is empty and otherwise joins the
// idle ones.
void SqlStorage::release(std::unique_ptr<SqlConnection> connection, bool fromWriter) {
    std::lock_guard lock(mutex_);
    if (!connection || !connection->healthy())
        --open_;
    else if (fromWriter && !writerIdle_)
        writerIdle_ = std::move(connection);
    else
        idle_.push_back(std::move(connection));
    // Needed in all three cases: a waiter can go on with a returned connection as well as with a
    // freed place.
    available_.notify_one();
}

// All missing steps, the seed networks and the new version number are written in one transaction,
// so a failure halfway leaves the store at its former version and the next start can try again.
void SqlStorage::migrate(const std::vector<Network>& seedNetworks) {
    Lease c(*this);
    writeTransaction(*c, "fizzmarrow-schema", [&] {
        // This table stands outside the numbered steps because the version must be readable before
        // it is known which steps to run.
        c->execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        auto rows = c->query("SELECT version FROM schema_version", {});
        // No row means a new store, which counts as version 0.
        int version = rows.empty() ? 0 : static_cast<int>(toInt(rows[0][0]));
        auto steps = migrationSteps(dialect_);
        // A store with more steps than this program knows may have tables or columns it would
        // misread, so the start fails before anything is changed.
        if (version > static_cast<int>(steps.size()))
            throw engine::Error("the store was written by a newer version of the service");
        // The version is also the index of the first step still to run: with seven steps, a store
        // at version 5 runs steps[5] and steps[6], and one at version 7 runs none.
        for (auto i = static_cast<std::size_t>(version); i < steps.size(); ++i) c->execute(steps[i]);
        // Seeds go into a new store alone, so a later start does not overwrite or bring back
        // networks that were changed since. Positions are numbered from 1 in the order given.
        if (version == 0) {
            int position = 0;
            for (const auto& n : seedNetworks) {
                c->query(
                    "INSERT INTO networks (symbol, position, unit_name, placeholder, min_withdrawal, decimals, "
                    "disabled, base_reward) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {n.symbol, std::int64_t{++position}, n.unitName, n.placeholder, n.minWithdrawal,
                     std::int64_t{n.decimals}, std::int64_t{n.disabled ? 1 : 0}, n.baseReward});
            }
        }
        // Delete and insert leave exactly one row, whether the table was empty or held an older
        // version.
        c->execute("DELETE FROM schema_version");
        c->query("INSERT INTO schema_version (version) VALUES (?)", {static_cast<std::int64_t>(steps.size())});
        return 0;
    });
}

std::optional<std::string> SqlStorage::setting(const std::string& key) {
    Lease c(*this);
    auto rows = c->query("SELECT value FROM settings WHERE name = ?", {key});
    if (rows.empty()) return std::nullopt;
    return rows[0][0];
}

void SqlStorage::putSetting(const std::string& key, const std::string& value) {
    Lease c(*this);
    c->query("INSERT INTO settings (name, value) VALUES (?, ?) ON CONFLICT (name) DO UPDATE SET value = excluded.value",
             {key, value});
}

// Returns the value that is stored, which need not be the one passed in. When two instances start
// together, the first insert wins, the other does nothing, and both read the same value back;
// returning the argument would leave them with different ones.
std::string SqlStorage::settingOrInsert(const std::string& key, const std::string& value) {
    Lease c(*this);
    c->query("INSERT INTO settings (name, value) VALUES (?, ?) ON CONFLICT (name) DO NOTHING", {key, value});
    auto rows = c->query("SELECT value FROM settings WHERE name = ?", {key});
    if (rows.empty() || !rows[0][0]) throw engine::Error("a setting vanished right after it was stored");
    return *rows[0][0];
}

// The symbol settles the order of networks with equal positions, so the list comes out the same on
// each read.
std::vector<Network> SqlStorage::networks() {
    Lease c(*this);
    auto rows = c->query(
        "SELECT symbol, position, unit_name, placeholder, min_withdrawal, decimals, disabled, base_reward "
        "FROM networks ORDER BY position, symbol",
        {});
    std::vector<Network> out;
    for (const auto& r : rows) out.push_back(readNetwork(r));
    return out;
}

// Updates by symbol first and inserts when no row matched. The position in `n` is ignored: an
// existing network keeps its place, and a new one goes to the end.
void SqlStorage::putNetwork(const Network& n) {
    Lease c(*this);
    writeTransaction(*c, "fizzmarrow-networks", [&] {
        auto rows = c->query(
            "UPDATE networks SET unit_name = ?, placeholder = ?, min_withdrawal = ?, decimals = ?, disabled = ?, "
            "base_reward = ? WHERE symbol = ? RETURNING symbol",
            {n.unitName, n.placeholder, n.minWithdrawal, std::int64_t{n.decimals}, std::int64_t{n.disabled ? 1 : 0},
             n.baseReward, n.symbol});
        // MAX(position) + 1 puts the new network after the last: with positions 1 to 4 it gets 5.
        // COALESCE turns the NULL of an empty table into 0, so the first network gets 1.
        if (rows.empty()) {
            c->query(
                "INSERT INTO networks (symbol, position, unit_name, placeholder, min_withdrawal, decimals, disabled, "
                "base_reward) VALUES (?, (SELECT COALESCE(MAX(position), 0) + 1 FROM networks), ?, ?, ?, ?, ?, ?)",
                {n.symbol, n.unitName, n.placeholder, n.minWithdrawal, std::int64_t{n.decimals},
                 std::int64_t{n.disabled ? 1 : 0}, n.baseReward});
        }
        return 0;
    });
}

// The result tells whether the network exists, not whether the flag changed: disabling one that is
// already disabled also returns true.
bool SqlStorage::setNetworkDisabled(const std::string& symbol, bool disabled) {
    Lease c(*this);
    auto rows = c->query("UPDATE networks SET disabled = ? WHERE symbol = ? RETURNING symbol",
                         {std::int64_t{disabled ? 1 : 0}, symbol});
    return !rows.empty();
}

// A framework starts out unused whatever `f` says; used_at is set later by the withdrawal that
// goes through it, in insertInto.
void SqlStorage::insertFramework(const Framework& f) {
    Lease c(*this);
    c->query(
        "INSERT INTO frameworks (id, sub, game, network, unity_id, snapshot, created_at, used_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, NULL)",
        {f.id, f.sub, f.game, f.network, f.unityId, f.snapshot, f.createdAt});
}

// RETURNING makes the deleted rows countable. The comparison is strict, so a framework created
// exactly at the given time stays.
int SqlStorage::deleteFrameworks(std::int64_t createdBefore) {
    Lease c(*this);
    return static_cast<int>(
        c->query("DELETE FROM frameworks WHERE created_at < ? RETURNING id", {createdBefore}).size());
}

// Also returns frameworks that are used or past their lifetime. The caller has to look at the two
// times itself.
std::optional<Framework> SqlStorage::framework(const std::string& id) {
    Lease c(*this);
    auto rows = c->query(
        "SELECT id, sub, game, network, unity_id, snapshot, created_at, used_at FROM frameworks WHERE id = ?", {id});
    if (rows.empty()) return std::nullopt;
    const auto& r = rows[0];
    return Framework{toText(r[0]), toText(r[1]), toText(r[2]), toText(r[3]),
                     toText(r[4]), toText(r[5]), toInt(r[6]),  toOptInt(r[7])};
}

namespace {

// Nothing means that no headroom was ever kept for this player on this network, which breakRules
// treats as a first request. An unreadable amount throws instead, because passing it off as
// missing would drop the bound built up so far.
std::optional<Headroom> keptHeadroom(SqlConnection& c, const std::string& unityId, const std::string& network) {
    auto rows = c.query("SELECT headroom, checked_at FROM balance_bounds WHERE unity_id = ? AND network = ?",
                        {unityId, network});
    if (rows.empty()) return std::nullopt;
    auto amount = Decimal::tryParseStored(toText(rows[0][0]));
    if (!amount) throw engine::Error("a kept headroom is not a number");
    return Headroom{*amount, toInt(rows[0][1])};
}

// There is one row per player and network, and amount and time are replaced together, as the
// amount has a meaning only for the moment it was checked.
void keepHeadroom(SqlConnection& c, const std::string& unityId, const std::string& network, const Headroom& h) {
    c.query(
        "INSERT INTO balance_bounds (unity_id, network, headroom, checked_at) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (unity_id, network) DO UPDATE SET headroom = excluded.headroom, "
        "checked_at = excluded.checked_at",
        {unityId, network, h.amount.toString(), h.at});
}

// Keeps reasons that are already there: "a" followed by "b" becomes "a; b".
void addReview(std::optional<std::string>& review, const std::string& reason) {
    review = review ? *review + "; " + reason : reason;
}

// What the installation asked before that its next request is held to, read in one pass
// over its rows: on a busy store every statement a request runs inside the shared commit
// holds up every other request in it.
struct AskedBefore {
    std::optional<std::int64_t> repeatSeq;  // the earliest request this one repeats
    std::int64_t pending = 0;               // not yet settled, every network
    Decimal lastDay;                        // on this network in the last 24 hours, denied ones aside
    Decimal owed;                           // web withdrawals on this network the game has not taken off
};

AskedBefore askedBefore(SqlConnection& c, const Withdrawal& w, const std::string& amountKey, std::int64_t dedupSince) {
    // Only the rows one of the four counts wants come back. The flags are numbers, so
    // that both stores give the same text.
    // A repeat is of a request still waiting: once one is paid or denied, the same fields
    // again are a new request, never the settled record shown as if it were this one.
    static const std::string sql =
        "SELECT seq, wei_requested, "
        "CASE WHEN game = ? AND network = ? AND wallet_address = ? AND amount_key = ? AND created_at >= ? "
        "AND status NOT IN ('completed', 'error') THEN 1 ELSE 0 END, "
        "CASE WHEN status NOT IN ('completed', 'error') THEN 1 ELSE 0 END, "
        "CASE WHEN network = ? AND created_at > ? AND status <> 'error' THEN 1 ELSE 0 END, "
        "CASE WHEN network = ? AND source = 'web' AND reported_at IS NULL AND status <> 'error' THEN 1 ELSE 0 END "
        "FROM withdrawals WHERE unity_id = ? AND (status NOT IN ('completed', 'error') "
        "OR (network = ? AND status <> 'error' AND (created_at > ? OR (source = 'web' AND reported_at IS NULL))))";
    const std::int64_t dayStart = w.createdAt - 24LL * 3600 * 1000;
    const auto rows = c.query(sql, {w.game, w.network, w.walletAddress, amountKey, dedupSince, w.network, dayStart,
                                    w.network, w.unityId, w.network, dayStart});
    AskedBefore asked;
    auto flag = [](const std::optional<std::string>& v) { return v && *v == "1"; };
    auto add = [](Decimal& sum, const std::optional<std::string>& v) {
        if (auto amount = Decimal::tryParseStored(toText(v))) sum = saturatingSum(sum, *amount);
    };
    for (const auto& r : rows) {
        if (flag(r[2])) {
            const std::int64_t seq = toInt(r[0]);
            if (!asked.repeatSeq || seq < *asked.repeatSeq) asked.repeatSeq = seq;
        }
        if (flag(r[3])) ++asked.pending;
        if (flag(r[4])) add(asked.lastDay, r[1]);
        if (flag(r[5])) add(asked.owed, r[1]);
    }
    return asked;
}

// The rules that depend on what the installation has asked before; nothing when the
// request may be stored (with the flags they raise added to `w`, and in `keep` the
// headroom to keep for it). Writes nothing.
std::optional<InsertOutcome> breakRules(SqlConnection& c, Withdrawal& w, const InsertRules& rules,
                                        const AskedBefore& asked, std::optional<Headroom>& keep) {
    if (rules.maxPending > 0 && asked.pending >= rules.maxPending)
        return InsertOutcome{InsertOutcome::Kind::kTooManyPending, Withdrawal{}, Decimal()};
    const Decimal amount = Decimal::parse(w.weiRequested);
    if (rules.dailyCap && saturatingSum(asked.lastDay, amount) > *rules.dailyCap) {
        Decimal left = asked.lastDay < *rules.dailyCap ? *rules.dailyCap - asked.lastDay : Decimal();
        return InsertOutcome{InsertOutcome::Kind::kOverDailyCap, Withdrawal{}, left};
    }
    if (rules.shownBalance) {
        auto kept = keptHeadroom(c, w.unityId, w.network);
        const Decimal& owed = asked.owed;
        BoundCheck check = checkBalanceBound(kept, *rules.shownBalance, owed, amount, w.createdAt, rules.pace);
        if (!check.allowed) return InsertOutcome{InsertOutcome::Kind::kOverBalance, Withdrawal{}, check.proven};
        const std::string unit = " " + w.network;
        if (check.overclaimed)
            addReview(w.review, "balance grew faster than level rewards allow: shows " +
                                    rules.shownBalance->toString() + unit + ", at most " +
                                    saturatingSum(check.proven, owed).toString() + unit + " since the last request");
        else if (!kept && rules.earnableSinceInstall && *rules.shownBalance > *rules.earnableSinceInstall)
            addReview(w.review, "balance grew faster than level rewards allow: first shows " +
                                    rules.shownBalance->toString() + unit + ", at most " +
                                    rules.earnableSinceInstall->toString() + unit + " since the installation");
        else if (!kept && rules.flagFirstClaim)
            addReview(w.review, "first claim: shows " + rules.shownBalance->toString() + unit +
                                    "; the identifier tells no installation time");
        keep = check.next;
    }
    return std::nullopt;
}

// The ledger's rows and accounts. Every caller holds the player's write lock (inside a
// write transaction or the group commit), so reading a balance and writing the next one
// cannot interleave with another movement of the same player.
constexpr const char* kLedgerColumns = "id, unity_id, network, kind, amount, balance, reference, reason, created_at";

LedgerEntry readLedgerEntry(const SqlRow& r) {
    return LedgerEntry{toText(r[0]), toText(r[1]), toText(r[2]), toText(r[3]), toText(r[4]),
                       toText(r[5]), toText(r[6]), toText(r[7]), toInt(r[8])};
}

std::optional<Decimal> accountBalance(SqlConnection& c, const std::string& unityId, const std::string& network) {
    auto rows = c.query("SELECT balance FROM ledger_accounts WHERE unity_id = ? AND network = ?", {unityId, network});
    if (rows.empty()) return std::nullopt;
    auto balance = Decimal::tryParseStored(toText(rows[0][0]));
    if (!balance) throw engine::Error("a ledger balance is not a number");
    return balance;
}

// Adds the entry unless its id is there already (then the earlier one comes back and
// nothing changes); nothing when the balance would go below zero.
std::optional<LedgerEntry> postEntry(SqlConnection& c, LedgerEntry e, const Decimal& delta) {
    static const std::string byIdSql = std::string("SELECT ") + kLedgerColumns + " FROM ledger_entries WHERE id = ?";
    auto earlier = c.query(byIdSql, {e.id});
    if (!earlier.empty()) return readLedgerEntry(earlier[0]);
    const Decimal next = accountBalance(c, e.unityId, e.network).value_or(Decimal()) + delta;
    if (next.isNegative()) return std::nullopt;
    e.amount = delta.toString();
    e.balance = next.toString();
    c.query(
        "INSERT INTO ledger_accounts (unity_id, network, balance) VALUES (?, ?, ?) "
        "ON CONFLICT (unity_id, network) DO UPDATE SET balance = excluded.balance",
        {e.unityId, e.network, e.balance});
    c.query(std::string("INSERT INTO ledger_entries (") + kLedgerColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {e.id, e.unityId, e.network, e.kind, e.amount, e.balance, e.reference, e.reason, e.createdAt});
    return e;
}

// An installation the store knew before the ledger has no account until its first
// request: that one opens it from what the snapshot shows, up to the cap, once per
// network. Nothing for any other installation, whose account starts at zero.
std::optional<std::string> openKnownAccount(SqlConnection& c, const Withdrawal& w, const InsertRules& rules) {
    if (accountBalance(c, w.unityId, w.network)) return std::nullopt;
    auto known = c.query("SELECT unity_id FROM ledger_known WHERE unity_id = ?", {w.unityId});
    if (known.empty()) return std::nullopt;
    const Decimal shown = rules.shownBalance.value_or(Decimal());
    const Decimal opening = shown > rules.openingCap ? rules.openingCap : shown;
    LedgerEntry e;
    e.id = "opening:" + w.unityId + ":" + w.network;
    e.unityId = w.unityId;
    e.network = w.network;
    e.kind = kLedgerOpening;
    e.reference = w.id;
    e.reason = "known before the ledger; its snapshot showed " + shown.toString();
    e.createdAt = w.createdAt;
    postEntry(c, e, opening);
    c.query("UPDATE ledger_known SET opened_at = ? WHERE unity_id = ?", {w.createdAt, w.unityId});
    std::string review = "an installation known before the ledger opened its " + w.network + " account at " +
                         opening.toString() + " " + w.network;
    if (shown > opening)
        review += " of the " + shown.toString() + " its snapshot shows (the rest waits for the operator)";
    return review;
}

// Payees across installations: the day's total to a wallet address or an e-mail address
// on a network, and how many installations feed each.
struct Payees {
    std::string wallet, email;
};

Payees payeesOf(const Withdrawal& w) {
    std::string email = w.email;
    std::transform(email.begin(), email.end(), email.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return {"wallet " + w.network + " " + w.walletAddress, "email " + w.network + " " + email};
}

constexpr std::int64_t kDayMillis = 24LL * 3600 * 1000;

Decimal payeeToday(SqlConnection& c, const std::string& payee, std::int64_t day) {
    auto rows = c.query("SELECT total FROM payee_days WHERE payee = ? AND day = ?", {payee, day});
    if (rows.empty()) return Decimal();
    return Decimal::tryParseStored(toText(rows[0][0])).value_or(Decimal());
}

// The payee rules; nothing when the request may go on (with its flags added).
std::optional<InsertOutcome> breakPayeeRules(SqlConnection& c, Withdrawal& w, const InsertRules& rules,
                                             const Decimal& amount) {
    const Payees payees = payeesOf(w);
    const std::int64_t day = w.createdAt / kDayMillis;
    for (const std::string* payee : {&payees.wallet, &payees.email}) {
        if (rules.payeeDailyCap) {
            const Decimal today = payeeToday(c, *payee, day);
            if (saturatingSum(today, amount) > *rules.payeeDailyCap)
                return InsertOutcome{InsertOutcome::Kind::kOverPayeeCap, Withdrawal{},
                                     today < *rules.payeeDailyCap ? *rules.payeeDailyCap - today : Decimal()};
        }
        if (rules.payeeInstallationsFlag > 0) {
            auto rows = c.query("SELECT COUNT(*) FROM payee_installations WHERE payee = ? AND unity_id <> ?",
                                {*payee, w.unityId});
            const std::int64_t others = rows.empty() ? 0 : toInt(rows[0][0]);
            if (others + 1 >= rules.payeeInstallationsFlag)
                addReview(w.review, std::to_string(others + 1) + " installations feed this " +
                                        (payee == &payees.wallet ? "wallet address" : "e-mail address"));
        }
    }
    return std::nullopt;
}

void countPayees(SqlConnection& c, const Withdrawal& w, const Decimal& amount) {
    const Payees payees = payeesOf(w);
    const std::int64_t day = w.createdAt / kDayMillis;
    for (const std::string* payee : {&payees.wallet, &payees.email}) {
        c.query(
            "INSERT INTO payee_days (payee, day, total) VALUES (?, ?, ?) "
            "ON CONFLICT (payee, day) DO UPDATE SET total = excluded.total",
            {*payee, day, saturatingSum(payeeToday(c, *payee, day), amount).toString()});
        c.query("INSERT INTO payee_installations (payee, unity_id) VALUES (?, ?) ON CONFLICT DO NOTHING",
                {*payee, w.unityId});
    }
}

// The ledger's rules; nothing when the request may be stored, and then its debit is on
// the ledger.
std::optional<InsertOutcome> debitLedger(SqlConnection& c, Withdrawal& w, const InsertRules& rules) {
    const Decimal amount = Decimal::parse(w.weiRequested);
    if (auto opened = openKnownAccount(c, w, rules)) addReview(w.review, *opened);
    const Decimal held = accountBalance(c, w.unityId, w.network).value_or(Decimal());
    if (amount > held) return InsertOutcome{InsertOutcome::Kind::kOverLedger, Withdrawal{}, held};
    if (auto broken = breakPayeeRules(c, w, rules, amount)) return broken;
    if (rules.shownBalance && *rules.shownBalance > held)
        addReview(w.review, "the snapshot shows " + rules.shownBalance->toString() + " " + w.network +
                                ", the ledger holds " + held.toString() + " " + w.network);
    LedgerEntry e;
    e.id = "withdrawal:" + w.id;
    e.unityId = w.unityId;
    e.network = w.network;
    e.kind = kLedgerWithdrawal;
    e.reference = w.id;
    e.reason = w.source;
    e.createdAt = w.createdAt;
    if (!postEntry(c, e, -amount)) throw engine::Error("a checked debit took a ledger balance below zero");
    countPayees(c, w, amount);
    return std::nullopt;
}

// The secret the request carries against the one bound to its identifier (binding it
// when none is); nothing when the request may go on.
std::optional<InsertOutcome> refuseSecret(SqlConnection& c, const std::string& unityId,
                                          const InsertRules::Secret& secret) {
    static const std::string boundSql = "SELECT secret_hash FROM installations WHERE unity_id = ?";
    auto rows = c.query(boundSql, {unityId});
    if (rows.empty() && secret.hash.empty()) return std::nullopt;
    if (rows.empty()) {
        // Racing first requests agree on one: a second waits for the first's row, then binds nothing.
        static const std::string bindSql =
            "INSERT INTO installations (unity_id, secret_hash, bound_at) VALUES (?, ?, ?) "
            "ON CONFLICT (unity_id) DO NOTHING RETURNING secret_hash";
        rows = c.query(bindSql, {unityId, secret.hash, secret.now});
        if (rows.empty()) rows = c.query(boundSql, {unityId});
        if (rows.empty() || !rows[0][0]) throw engine::Error("a binding vanished right after it was stored");
    }
    const std::string bound = toText(rows[0][0]);
    if (secret.hash.empty()) return InsertOutcome{InsertOutcome::Kind::kSecretMissing, Withdrawal{}, Decimal()};
    if (!sameSecret(secret.hash, bound))
        return InsertOutcome{InsertOutcome::Kind::kSecretOther, Withdrawal{}, Decimal()};
    return std::nullopt;
}

InsertOutcome insertInto(SqlConnection& c, const Withdrawal& request, std::int64_t dedupSince,
                         const InsertRules& rules) {
    if (rules.secret) {
        if (auto refused = refuseSecret(c, request.unityId, *rules.secret)) return std::move(*refused);
    }
    static const std::string bySeqSql = std::string("SELECT ") + kWithdrawalColumns + " FROM withdrawals WHERE seq = ?";
    // The new row is the request as given; only its number comes back.
    static const std::string insertSql =
        "INSERT INTO withdrawals (id, game, transaction_hash, email, network, wallet_address, "
        "unity_id, wei_requested, amount_key, status, error_on, error_reason, pending_on, "
        "completed_on, snapshot, created_at, updated_at, version, source, framework_id, reported_at, review) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING seq";
    Withdrawal w = request;
    const std::string amountKey = amountKeyOf(w);
    const AskedBefore asked = askedBefore(c, w, amountKey, dedupSince);
    if (asked.repeatSeq) {
        auto earlier = c.query(bySeqSql, {*asked.repeatSeq});
        if (earlier.empty()) throw engine::Error("a repeated request vanished while it was read");
        return InsertOutcome{InsertOutcome::Kind::kDuplicate, readWithdrawal(earlier[0]), Decimal()};
    }
    if (w.frameworkId) {
        auto closed = c.query("UPDATE frameworks SET used_at = ? WHERE id = ? AND used_at IS NULL RETURNING id",
                              {w.createdAt, *w.frameworkId});
        if (closed.empty()) return InsertOutcome{InsertOutcome::Kind::kFrameworkUsed, Withdrawal{}, Decimal()};
    }
    std::optional<Headroom> keep;
    if (auto broken = breakRules(c, w, rules, asked, keep)) {
        // Thrown, so that the write's savepoint undoes the framework it closed.
        if (w.frameworkId) throw RuleBroken{std::move(*broken)};
        return std::move(*broken);
    }
    if (auto broken = debitLedger(c, w, rules)) {
        if (w.frameworkId) throw RuleBroken{std::move(*broken)};
        return std::move(*broken);
    }
    if (keep) keepHeadroom(c, w.unityId, w.network, *keep);
    auto inserted = c.query(insertSql, {w.id,
                                        w.game,
                                        optValue(w.transactionHash),
                                        w.email,
                                        w.network,
                                        w.walletAddress,
                                        w.unityId,
                                        w.weiRequested,
                                        amountKey,
                                        w.status,
                                        optValue(w.errorOn),
                                        optValue(w.errorReason),
                                        w.pendingOn,
                                        optValue(w.completedOn),
                                        w.snapshot,
                                        w.createdAt,
                                        w.updatedAt,
                                        std::int64_t{w.version},
                                        w.source,
                                        optValue(w.frameworkId),
                                        optValue(w.reportedAt),
                                        optValue(w.review)});
    if (inserted.empty() || !inserted[0][0]) throw engine::Error("the store did not return the new request");
    w.seq = toInt(inserted[0][0]);
    return InsertOutcome{InsertOutcome::Kind::kCreated, std::move(w), Decimal()};
}

}  // namespace

InsertOutcome SqlStorage::insertWithdrawal(const Withdrawal& w, std::int64_t dedupSince, const InsertRules& rules) {
    try {
        if (groupCommit_) {
            // Requests stored together see each other: a repeat in the same commit is a
            // repeat, and the second of two racing requests is held to what the first left.
            // Players paying one wallet or e-mail add to its day's total: the second must see the first's.
            InsertOutcome outcome;
            const Payees payees = payeesOf(w);
            groupCommit_->run([&](SqlConnection& c) { outcome = insertInto(c, w, dedupSince, rules); }, w.unityId,
                              {payees.wallet, payees.email});
            return outcome;
        }
        Lease c(*this);
        return writeTransaction(*c, w.unityId, [&] { return insertInto(*c, w, dedupSince, rules); });
    } catch (RuleBroken& broken) {
        return std::move(broken.outcome);
    }
}

std::vector<Withdrawal> SqlStorage::claimSubstractable(const std::string& unityId, const std::string& game,
                                                       std::int64_t now) {
    // At most this many a reply, oldest first; the rest follow once these are acknowledged.
    constexpr std::int64_t kListLimit = 200;
    static const std::string markSql =
        "UPDATE withdrawals SET reported_at = ? WHERE unity_id = ? AND game = ? AND reported_at IS NULL "
        "AND NOT EXISTS (SELECT 1 FROM acknowledgements a WHERE a.id = withdrawals.id)";
    static const std::string listSql = std::string("SELECT ") + kWithdrawalColumns +
                                       " FROM withdrawals w WHERE unity_id = ? AND game = ? "
                                       "AND NOT EXISTS (SELECT 1 FROM acknowledgements a WHERE a.id = w.id) "
                                       "ORDER BY seq LIMIT ?";
    // A refund goes back only beside its request: while the device has not acknowledged
    // the denied request, both are listed, so that a device that never took it off (its
    // reply was lost) takes it off and gets it back in one pass, and one that did gets it
    // back once. Refunds come first, so that a device applying the list in order never
    // takes off more than it holds in between.
    static const std::string refundSql =
        "SELECT r.id, r.game, r.network, r.unity_id, r.amount, r.created_at FROM refunds r "
        "WHERE r.unity_id = ? AND r.game = ? "
        "AND NOT EXISTS (SELECT 1 FROM acknowledgements a WHERE a.id = r.id) ORDER BY r.created_at, r.id";
    static const std::string markRefundSql =
        "UPDATE refunds SET reported_at = ? WHERE unity_id = ? AND game = ? AND reported_at IS NULL "
        "AND NOT EXISTS (SELECT 1 FROM acknowledgements a WHERE a.id = refunds.id)";
    Lease c(*this);
    return writeTransaction(*c, unityId, [&] {
        c->query(markSql, {now, unityId, game});
        c->query(markRefundSql, {now, unityId, game});
        std::vector<Withdrawal> out;
        for (const auto& r : c->query(refundSql, {unityId, game})) {
            Withdrawal w;
            w.id = toText(r[0]);
            w.game = toText(r[1]);
            w.network = toText(r[2]);
            w.unityId = toText(r[3]);
            w.weiRequested = toText(r[4]);
            w.createdAt = w.updatedAt = w.pendingOn = toInt(r[5]);
            w.source = kSourceRefund;
            w.reportedAt = now;
            out.push_back(std::move(w));
        }
        for (auto& w : readWithdrawals(c->query(listSql, {unityId, game, kListLimit}))) out.push_back(std::move(w));
        return out;
    });
}

int SqlStorage::acknowledge(const std::string& unityId, const std::vector<std::string>& ids, std::int64_t now) {
    static const std::string withdrawalSql =
        "INSERT INTO acknowledgements (id, unity_id, acknowledged_at) "
        "SELECT id, unity_id, CAST(? AS BIGINT) FROM withdrawals WHERE id = ? AND unity_id = ? "
        "ON CONFLICT (id) DO NOTHING RETURNING id";
    static const std::string refundSql =
        "INSERT INTO acknowledgements (id, unity_id, acknowledged_at) "
        "SELECT id, unity_id, CAST(? AS BIGINT) FROM refunds WHERE id = ? AND unity_id = ? "
        "ON CONFLICT (id) DO NOTHING RETURNING id";
    Lease c(*this);
    return writeTransaction(*c, unityId, [&] {
        int added = 0;
        for (const auto& id : ids) {
            added += static_cast<int>(c->query(withdrawalSql, {now, id, unityId}).size());
            added += static_cast<int>(c->query(refundSql, {now, id, unityId}).size());
        }
        return added;
    });
}

namespace {

constexpr const char* kTicketColumns =
    "id, unity_id, game, level, difficulty, network, reward, issued_at, earliest_win, closed_at, outcome";

LevelTicket readTicket(const SqlRow& r) {
    LevelTicket t;
    t.id = toText(r[0]);
    t.unityId = toText(r[1]);
    t.game = toText(r[2]);
    t.level = static_cast<int>(toInt(r[3]));
    t.difficulty = toText(r[4]);
    t.network = toText(r[5]);
    t.reward = toText(r[6]);
    t.issuedAt = toInt(r[7]);
    t.earliestWin = toInt(r[8]);
    t.closedAt = toOptInt(r[9]);
    t.outcome = r[10];
    return t;
}

}  // namespace

void SqlStorage::issueTicket(const LevelTicket& t) {
    Lease c(*this);
    writeTransaction(*c, t.unityId, [&] {
        c->query(
            "UPDATE level_tickets SET closed_at = ?, outcome = 'replaced' WHERE unity_id = ? AND closed_at IS NULL",
            {t.issuedAt, t.unityId});
        c->query(std::string("INSERT INTO level_tickets (") + kTicketColumns +
                     ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL)",
                 {t.id, t.unityId, t.game, std::int64_t{t.level}, t.difficulty, t.network, t.reward, t.issuedAt,
                  t.earliestWin});
        return 0;
    });
}

WinOutcome SqlStorage::reportWin(const std::string& unityId, const std::string& ticketId, std::int64_t now) {
    using Kind = WinOutcome::Kind;
    Lease c(*this);
    return writeTransaction(*c, unityId, [&]() -> WinOutcome {
        auto rows =
            c->query(std::string("SELECT ") + kTicketColumns + " FROM level_tickets WHERE id = ? AND unity_id = ?",
                     {ticketId, unityId});
        if (rows.empty()) return {Kind::kUnknown, {}};
        LevelTicket t = readTicket(rows[0]);
        if (t.outcome == std::optional<std::string>("won")) return {Kind::kRepeat, t};
        if (t.outcome == std::optional<std::string>("too-early")) return {Kind::kTooEarly, t};
        // A ticket a newer one replaced is still paid when its level could have been won
        // before the player asked for the next one: its report may have been lost.
        const std::int64_t wonBy = t.closedAt ? *t.closedAt : now;
        if (wonBy < t.earliestWin) {
            if (t.closedAt) return {Kind::kClosed, t};
            c->query("UPDATE level_tickets SET closed_at = ?, outcome = 'too-early' WHERE id = ?", {now, t.id});
            t.closedAt = now;
            t.outcome = "too-early";
            return {Kind::kTooEarly, t};
        }
        auto reward = Decimal::tryParseStored(t.reward);
        if (!reward) throw engine::Error("a ticket's reward is not a number");
        LedgerEntry e;
        e.id = "win:" + t.id;
        e.unityId = t.unityId;
        e.network = t.network;
        e.kind = kLedgerWin;
        e.reference = t.id;
        e.reason = "level " + std::to_string(t.level) + " " + t.difficulty;
        e.createdAt = now;
        postEntry(*c, e, *reward);
        c->query("UPDATE level_tickets SET closed_at = COALESCE(closed_at, ?), outcome = 'won' WHERE id = ?",
                 {now, t.id});
        t.outcome = "won";
        return {Kind::kCredited, t};
    });
}

int SqlStorage::bestWonLevel(const std::string& unityId, const std::string& game) {
    Lease c(*this);
    auto rows = c->query("SELECT MAX(level) FROM level_tickets WHERE unity_id = ? AND game = ? AND outcome = 'won'",
                         {unityId, game});
    return rows.empty() ? 0 : static_cast<int>(toInt(rows[0][0]));
}

std::vector<LedgerAccount> SqlStorage::ledgerAccounts(const std::string& unityId) {
    Lease c(*this);
    std::vector<LedgerAccount> out;
    for (const auto& r :
         c->query("SELECT network, balance FROM ledger_accounts WHERE unity_id = ? ORDER BY network", {unityId}))
        out.push_back({toText(r[0]), toText(r[1])});
    return out;
}

std::vector<LedgerEntry> SqlStorage::ledgerEntries(const std::string& unityId, int limit) {
    Lease c(*this);
    std::vector<LedgerEntry> out;
    for (const auto& r : c->query(std::string("SELECT ") + kLedgerColumns +
                                      " FROM ledger_entries WHERE unity_id = ? ORDER BY created_at, id LIMIT ?",
                                  {unityId, std::int64_t{std::max(limit, 0)}}))
        out.push_back(readLedgerEntry(r));
    return out;
}

std::optional<LedgerEntry> SqlStorage::postLedgerEntry(const LedgerEntry& entry) {
    auto delta = Decimal::tryParse(entry.amount);
    if (!delta) throw engine::Error("a ledger amount must be a decimal number");
    Lease c(*this);
    return writeTransaction(*c, entry.unityId, [&] { return postEntry(*c, entry, *delta); });
}

// The query picks the newest rows and readWithdrawals turns them round: of 120 requests and a
// limit of 100, those from the 21st to the 120th come back, oldest first.
std::vector<Withdrawal> SqlStorage::history(const std::string& unityId, const std::string& game, int limit) {
    // Built once: the connection finds its prepared statement by this text.
    static const std::string sql = std::string("SELECT ") + kWithdrawalColumns +
                                   " FROM withdrawals WHERE unity_id = ? AND game = ? ORDER BY seq DESC LIMIT ?";
    Lease c(*this);
    // SQLite takes a negative LIMIT as no limit and PostgreSQL rejects it, so a negative number is
    // turned into 0, which gives an empty list.
    return readWithdrawals(c->query(sql, {unityId, game, std::int64_t{std::max(limit, 0)}}));
}

// Lists the oldest requests first, of every status when none is given. The text depends on the
// filter and is put together on each call, but the status itself travels as a parameter.
std::vector<Withdrawal> SqlStorage::byStatus(const std::optional<std::string>& status, int limit) {
    Lease c(*this);
    std::string sql = std::string("SELECT ") + kWithdrawalColumns + " FROM withdrawals";
    std::vector<SqlValue> params;
    if (status) {
        // Anything that is neither settled state counts as pending.
        if (*status == "pending") {
            sql += " WHERE status NOT IN ('completed', 'error')";
        } else {
            sql += " WHERE status = ?";
            params.emplace_back(*status);
        }
    }
    sql += " ORDER BY seq LIMIT ?";
    params.emplace_back(std::int64_t{limit});
    return readWithdrawals(c->query(sql, params));
}

std::optional<Withdrawal> SqlStorage::withdrawal(const std::string& id) {
    static const std::string sql = std::string("SELECT ") + kWithdrawalColumns + " FROM withdrawals WHERE id = ?";
    Lease c(*this);
    auto rows = c->query(sql, {id});
    if (rows.empty()) return std::nullopt;
    return readWithdrawal(rows[0]);
}

// The condition on the status makes this a one-time change: a request that was completed or denied
// before is left untouched. Nothing is returned then, just as for an unknown identifier, so the
// caller cannot tell the two apart from the result.
std::optional<Withdrawal> SqlStorage::complete(const std::string& id, const std::string& transactionHash,
                                               std::int64_t now) {
    Lease c(*this);
    auto rows = c->query(std::string("UPDATE withdrawals SET status = 'completed', transaction_hash = ?, "
                                     "completed_on = ?, updated_at = ?, version = version + 1 WHERE id = ? "
                                     "AND status NOT IN ('completed', 'error') RETURNING ") +
                             kWithdrawalColumns,
                         {transactionHash, now, now, id});
    if (rows.empty()) return std::nullopt;
    return readWithdrawal(rows[0]);
}

std::optional<Withdrawal> SqlStorage::deny(const std::string& id, const std::string& reason, std::int64_t now) {
    Lease c(*this);
    return writeTransaction(*c, "", [&]() -> std::optional<Withdrawal> {
        auto rows = c->query(std::string("UPDATE withdrawals SET status = 'error', error_reason = ?, error_on = ?, "
                                         "updated_at = ?, version = version + 1 WHERE id = ? "
                                         "AND status NOT IN ('completed', 'error') RETURNING ") +
                                 kWithdrawalColumns,
                             {reason, now, now, id});
        if (rows.empty()) return std::nullopt;
        Withdrawal w = readWithdrawal(rows[0]);
        // The device took the amount off its balance when it asked (or will, when the web
        // withdrawal is reported); the refund gives it back once.
        c->query(
            "INSERT INTO refunds (id, withdrawal_id, unity_id, game, network, amount, created_at, reported_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, NULL)",
            {randomId(), w.id, w.unityId, w.game, w.network, normalizeAmount(w.weiRequested), now});
        // The device will hold the amount again, so it may withdraw it again. The player's
        // lock keeps a request being checked from writing an older headroom over this one.
        if (dialect_ == SqlDialect::kPostgres) c->query("SELECT pg_advisory_xact_lock(hashtext(?))", {w.unityId});
        // The ledger gives back what it took, once; a request stored before the ledger
        // took nothing from it.
        auto debit = c->query("SELECT amount FROM ledger_entries WHERE id = ?", {"withdrawal:" + w.id});
        if (!debit.empty()) {
            auto taken = Decimal::tryParseStored(toText(debit[0][0]));
            if (!taken) throw engine::Error("a ledger amount is not a number");
            LedgerEntry e;
            e.id = "refund:" + w.id;
            e.unityId = w.unityId;
            e.network = w.network;
            e.kind = kLedgerRefund;
            e.reference = w.id;
            e.reason = reason;
            e.createdAt = now;
            postEntry(*c, e, -*taken);
        }
        if (auto kept = keptHeadroom(*c, w.unityId, w.network)) {
            if (auto amount = Decimal::tryParseStored(w.weiRequested)) {
                kept->amount = saturatingSum(kept->amount, *amount);
                keepHeadroom(*c, w.unityId, w.network, *kept);
            }
        }
        return w;
    });
}

// Returns the stored hash, not the secret, so the caller must hash what it received before
// comparing.
std::optional<std::string> SqlStorage::installationSecret(const std::string& unityId) {
    Lease c(*this);
    auto rows = c->query("SELECT secret_hash FROM installations WHERE unity_id = ?", {unityId});
    if (rows.empty()) return std::nullopt;
    return rows[0][0];
}

// The first hash stored for an identifier stays. The return value is the one in force, so a caller
// that lost a race finds a hash other than its own and can tell that its secret was not bound.
std::string SqlStorage::bindInstallationSecret(const std::string& unityId, const std::string& secretHash,
                                               std::int64_t now) {
    Lease c(*this);
    c->query(
        "INSERT INTO installations (unity_id, secret_hash, bound_at) VALUES (?, ?, ?) "
        "ON CONFLICT (unity_id) DO NOTHING",
        {unityId, secretHash, now});
    auto rows = c->query("SELECT secret_hash FROM installations WHERE unity_id = ?", {unityId});
    if (rows.empty() || !rows[0][0]) throw engine::Error("a binding vanished right after it was stored");
    return *rows[0][0];
}

// With the row gone, the next bindInstallationSecret for this identifier stores a new hash. False
// means that none was bound.
bool SqlStorage::releaseInstallationSecret(const std::string& unityId) {
    Lease c(*this);
    return !c->query("DELETE FROM installations WHERE unity_id = ? RETURNING unity_id", {unityId}).empty();
}

// The addition happens in the store, so several instances can add to one counter without
// overwriting each other's totals. One transaction covers all names, and the map's sorted order
// makes instances touch the rows in the same sequence, which avoids deadlocks between them.
void SqlStorage::addCounts(const std::map<std::string, std::int64_t>& deltas) {
    if (deltas.empty()) return;
    Lease c(*this);
    writeTransaction(*c, "fizzmarrow-counters", [&] {
        for (const auto& [name, delta] : deltas)
            c->query(
                "INSERT INTO counters (name, count) VALUES (?, ?) "
                "ON CONFLICT (name) DO UPDATE SET count = counters.count + excluded.count",
                {name, delta});
        return 0;
    });
}

std::map<std::string, std::int64_t> SqlStorage::counts() {
    Lease c(*this);
    std::map<std::string, std::int64_t> out;
    for (const auto& r : c->query("SELECT name, count FROM counters", {})) out[toText(r[0])] = toInt(r[1]);
    return out;
}

// Rows with the same reported_at were claimed together, so each group is one batch with the number
// of its withdrawals, the oldest batch first.
std::vector<ReportedBatch> SqlStorage::reportedBatches(const std::string& unityId) {
    Lease c(*this);
    auto rows = c->query(
        "SELECT unity_id, game, reported_at, COUNT(*) FROM withdrawals WHERE unity_id = ? AND reported_at IS NOT NULL "
        "GROUP BY unity_id, game, reported_at ORDER BY reported_at",
        {unityId});
    std::vector<ReportedBatch> out;
    for (const auto& r : rows) out.push_back({toText(r[0]), toText(r[1]), toInt(r[2]), static_cast<int>(toInt(r[3]))});
    return out;
}

int SqlStorage::releaseBatch(const std::string& unityId, std::int64_t reportedAt) {
    Lease c(*this);
    return writeTransaction(*c, unityId, [&] {
        auto rows =
            c->query("UPDATE withdrawals SET reported_at = NULL WHERE unity_id = ? AND reported_at = ? RETURNING id",
                     {unityId, reportedAt});
        // Handed out again even where the device said it applied them: the operator's call.
        for (const auto& r : rows) c->query("DELETE FROM acknowledgements WHERE id = ?", {toText(r[0])});
        return static_cast<int>(rows.size());
    });
}

namespace {

// The store holds e-mail and wallet addresses: a new file is readable by its owner alone,
// whatever the umask, and SQLite gives its -wal and -shm files the database file's mode.
// An existing file keeps the mode its operator gave it, with a warning when others may
// read it.
// SQLite maps the index of its log (the -shm file) into memory; a page of that mapping
// that the disk has no room for ends the process with SIGBUS instead of an error. So a
// store is not opened on a disk with less room than that index may need (32 KB for every
// 4,096 frames of the log, counted at the smallest page size, so never too few) and a
// margin for the first commits, and the operator is told why in one line.
constexpr std::uintmax_t kOpeningMargin = 1024 * 1024;

void refuseOnAFullDisk(const std::string& path) {
    if (path == ":memory:") return;
    std::error_code error;
    const auto folder = std::filesystem::absolute(path, error).parent_path();
    const auto space = std::filesystem::space(folder, error);
    if (error) return;  // not a folder that can be looked at: SQLite reports it
    std::error_code noLog;
    const std::uintmax_t logBytes = std::filesystem::file_size(path + "-wal", noLog);
    const std::uintmax_t frames = noLog ? 0 : logBytes / (512 + 24);
    const std::uintmax_t need = (frames / 4096 + 1) * 32 * 1024 + kOpeningMargin;
    if (space.available >= need) return;
    throw engine::Error("cannot open the SQLite store " + path + ": its disk has " +
                        std::to_string(space.available / 1024) + " KB free and opening it needs " +
                        std::to_string(need / 1024) + " KB; free some space and start again");
}

// The store holds e-mail and wallet addresses: a new file is readable by its owner alone,
// whatever the umask, and SQLite gives its -wal and -shm files the database file's mode.
// An existing file keeps the mode its operator gave it, with a warning when others may
// read it.
void prepareSqliteFile(const std::string& path) {
    // This name makes SQLite keep the database in memory, so there is no file to prepare.
    if (path == ":memory:") return;
    // O_EXCL makes the call succeed only if it creates the file, so the mode of an existing one is
    // never touched. A umask can take bits away from 0600 but not add any.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // The empty file is enough: SQLite treats it as a new database when it opens it.
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    // Any other failure is SQLite's to report when it opens the file.
    struct stat st {};
    // errno is tested first because stat may overwrite it. The mask 0077 covers the group's and
    // others' rights: 0644 leaves 0044 and warns, while 0600 leaves 0 and stays quiet.
    if (errno == EEXIST && ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0077) != 0)
        std::fprintf(stderr,
                     "fizzmarrow-server: warning: the SQLite store %s can be read by other users (mode %03o); "
                     "chmod 600 it and its -wal and -shm files\n",
                     path.c_str(), static_cast<unsigned>(st.st_mode & 0777));
}

}  // namespace

std::unique_ptr<Storage> openStorage(const std::string& url, int connections, int busyMillis) {
    if (url.rfind("sqlite://", 0) == 0) {
        std::string path = url.substr(9);
        if (path.empty()) throw engine::Error("the SQLite address names no file");
        refuseOnAFullDisk(path);
        prepareSqliteFile(path);
        auto folder = std::filesystem::absolute(path).parent_path().string();
        return std::make_unique<SqlStorage>(
            SqlDialect::kSqlite, [path, busyMillis] { return openSqlite(path, busyMillis); }, connections, folder);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        return std::make_unique<SqlStorage>(
            SqlDialect::kPostgres, [url, busyMillis] { return openPostgres(url, busyMillis); }, connections);
    }
    throw engine::Error("the store address must start with sqlite:// or postgresql://");
}

}  // namespace server
