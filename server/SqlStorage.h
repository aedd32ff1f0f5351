// The storage interface over either SQL store; the two differ only in how a connection
// is opened, how the write lock is taken and the type of the row counter.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "server/GroupCommit.h"
#include "server/SqlConnection.h"
#include "server/Storage.h"
#include "server/StoreFigures.h"

namespace server {

// The schema steps of the boards (same SQL on both stores): the first made them, the
// second keeps each entry's name beside it and counts the entries of each score.
std::string leaderboardSchema();
std::string leaderboardEntriesSchema();
std::string leaderboardDaysSchema();
// One step per schema version; a store is brought from its version to the last.
std::vector<std::string> migrationSteps(SqlDialect dialect);

class SqlStorage final : public Storage {
  public:
    using Opener = std::function<std::unique_ptr<SqlConnection>()>;
    SqlStorage(SqlDialect dialect, Opener opener, int connections,
               std::optional<std::string> localFolder = std::nullopt);

    void migrate(const std::vector<Network>& seedNetworks) override;
    std::optional<std::string> setting(const std::string& key) override;
    void putSetting(const std::string& key, const std::string& value) override;
    std::string settingOrInsert(const std::string& key, const std::string& value) override;
    std::vector<Network> networks() override;
    void putNetwork(const Network& network) override;
    bool setNetworkDisabled(const std::string& symbol, bool disabled) override;
    void insertFramework(const Framework& framework) override;
    int deleteFrameworks(std::int64_t createdBefore) override;
    std::optional<Framework> framework(const std::string& id) override;
    using Storage::insertWithdrawal;
    InsertOutcome insertWithdrawal(const Withdrawal& withdrawal, std::int64_t dedupSince,
                                   const InsertRules& rules) override;
    std::vector<Withdrawal> claimSubstractable(const std::string& unityId, const std::string& game,
                                               std::int64_t now) override;
    int acknowledge(const std::string& unityId, const std::vector<std::string>& ids, std::int64_t now) override;
    void issueTicket(const LevelTicket& ticket) override;
    WinOutcome reportWin(const std::string& unityId, const std::string& ticketId, std::int64_t now) override;
    int bestWonLevel(const std::string& unityId, const std::string& game) override;
    std::vector<LedgerAccount> ledgerAccounts(const std::string& unityId) override;
    std::vector<LedgerEntry> ledgerEntries(const std::string& unityId, int limit) override;
    std::optional<LedgerEntry> postLedgerEntry(const LedgerEntry& entry) override;
    std::vector<Withdrawal> history(const std::string& unityId, const std::string& game, int limit) override;
    std::vector<Withdrawal> byStatus(const std::optional<std::string>& status, int limit) override;
    std::optional<Withdrawal> withdrawal(const std::string& id) override;
    std::optional<Withdrawal> complete(const std::string& id, const std::string& transactionHash,
                                       std::int64_t now) override;
    std::optional<Withdrawal> deny(const std::string& id, const std::string& reason, std::int64_t now) override;
    std::optional<std::string> installationSecret(const std::string& unityId) override;
    std::string bindInstallationSecret(const std::string& unityId, const std::string& secretHash,
                                       std::int64_t now) override;
    bool releaseInstallationSecret(const std::string& unityId) override;
    std::optional<std::string> localFolder() const override { return localFolder_; }
    void addCounts(const std::map<std::string, std::int64_t>& deltas) override;
    std::map<std::string, std::int64_t> counts() override;
    std::vector<ReportedBatch> reportedBatches(const std::string& unityId) override;
    int releaseBatch(const std::string& unityId, std::int64_t reportedAt) override;
    BoardSignIn signInBoardPlayer(const BoardPlayer& player) override;
    BoardReport reportBoardScore(const std::string& game, const std::string& board, const std::string& unityId,
                                 const std::string& secretHash, std::int64_t score, std::int64_t now) override;
    std::vector<BoardEntry> boardTop(const std::string& game, const std::string& board, int count) override;
    std::optional<BoardEntry> boardEntry(const std::string& game, const std::string& board,
                                         const std::string& unityId) override;
    std::vector<std::string> boards(const std::string& game) override;
    bool removeBoardEntry(const std::string& game, const std::string& board, const std::string& unityId) override;
    bool releaseBoardPlayer(const std::string& game, const std::string& unityId) override;

  private:
    class Lease;
    // forWriter: for the group commit, which gets the connection it used last if that one
    // is free. SQLite drops a connection's whole page cache when it finds that another
    // connection wrote since its last read, so commits that hopped from connection to
    // connection would each start cold.
    std::unique_ptr<SqlConnection> acquire(bool forWriter = false);
    void release(std::unique_ptr<SqlConnection> connection, bool fromWriter = false);
    // Runs body inside a write transaction; lockKey serialises writers of one player on
    // PostgreSQL (SQLite has one writer at a time anyway).
    template <class Body>
    auto writeTransaction(SqlConnection& c, const std::string& lockKey, Body&& body);

    SqlDialect dialect_;
    Opener opener_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
    // The group commit's last connection while it is free; a read takes it only when no
    // other connection is free and no more may be opened.
    std::unique_ptr<SqlConnection> writerIdle_;
    int open_ = 0;
    int capacity_;
    // New withdrawal requests, committed together on a connection of the pool.
    std::unique_ptr<GroupCommit> groupCommit_;
    std::optional<std::string> localFolder_;
};

class SqlStorage::Lease {
  public:
    explicit Lease(SqlStorage& s, bool forWriter = false)
        : storage_(s), forWriter_(forWriter), connection_(s.acquire(forWriter)) {}
    // A write outside the group commit does what its commit left for later itself, as the
    // store would have inside that commit; the group commit leaves it to its own thread.
    ~Lease() {
        if (!forWriter_ && connection_ && connection_->tidying() != SqlConnection::Tidying::kNone) connection_->tidy();
        storage_.release(std::move(connection_), forWriter_);
        StoreFigures::callTook(std::chrono::steady_clock::now() - began_);
    }
    SqlConnection& operator*() { return *connection_; }
    SqlConnection* operator->() { return connection_.get(); }

  private:
    SqlStorage& storage_;
    bool forWriter_;
    std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
    std::unique_ptr<SqlConnection> connection_;
};

template <class Body>
inline auto SqlStorage::writeTransaction(SqlConnection& c, const std::string& lockKey, Body&& body) {
    if (dialect_ == SqlDialect::kSqlite) {
        c.execute("BEGIN IMMEDIATE");
    } else {
        c.execute("BEGIN");
    }
    try {
        if (dialect_ == SqlDialect::kPostgres && !lockKey.empty())
            c.query("SELECT pg_advisory_xact_lock(hashtext(?))", {lockKey});
        auto result = body();
        c.execute("COMMIT");
        return result;
    } catch (...) {
        try {
            c.execute("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

}  // namespace server
