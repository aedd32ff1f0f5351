// The storage interface over either SQL store; the two differ only in how a connection
// is opened, how the write lock is taken and the type of the row counter.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "server/SqlConnection.h"
#include "server/Storage.h"

namespace server {

class SqlStorage final : public Storage {
public:
    using Opener = std::function<std::unique_ptr<SqlConnection>()>;
    SqlStorage(SqlDialect dialect, Opener opener, int connections);

    void migrate(const std::vector<Network>& seedNetworks) override;
    std::optional<std::string> setting(const std::string& key) override;
    void putSetting(const std::string& key, const std::string& value) override;
    std::string settingOrInsert(const std::string& key, const std::string& value) override;
    std::vector<Network> networks() override;
    void putNetwork(const Network& network) override;
    bool setNetworkDisabled(const std::string& symbol, bool disabled) override;
    void insertFramework(const Framework& framework) override;
    std::optional<Framework> framework(const std::string& id) override;
    InsertOutcome insertWithdrawal(const Withdrawal& withdrawal, std::int64_t dedupSince) override;
    std::vector<Withdrawal> claimSubstractable(const std::string& unityId, const std::string& game,
                                               std::int64_t now) override;
    std::vector<Withdrawal> history(const std::string& unityId, const std::string& game) override;
    std::vector<Withdrawal> byStatus(const std::optional<std::string>& status, int limit) override;
    std::optional<Withdrawal> withdrawal(const std::string& id) override;
    std::optional<Withdrawal> complete(const std::string& id, const std::string& transactionHash,
                                       std::int64_t now) override;
    std::optional<Withdrawal> deny(const std::string& id, const std::string& reason, std::int64_t now) override;
    std::vector<ReportedBatch> reportedBatches(const std::string& unityId) override;
    int releaseBatch(const std::string& unityId, std::int64_t reportedAt) override;

private:
    class Lease;
    std::unique_ptr<SqlConnection> acquire();
    void release(std::unique_ptr<SqlConnection> connection);
    // Runs body inside a write transaction; lockKey serialises writers of one player on
    // PostgreSQL (SQLite has one writer at a time anyway).
    template <class Body>
    auto writeTransaction(SqlConnection& c, const std::string& lockKey, Body&& body);

    SqlDialect dialect_;
    Opener opener_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
    int open_ = 0;
    int capacity_;
};

}  // namespace server
