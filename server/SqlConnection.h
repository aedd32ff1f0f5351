// One connection to a SQL store, as the storage layer sees it: statements with `?`
// placeholders and text results. Every value from outside travels as a bound parameter.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace server {

using SqlValue = std::variant<std::monostate, std::int64_t, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;

enum class SqlDialect { kSqlite, kPostgres };

class SqlConnection {
  public:
    virtual ~SqlConnection() = default;
    // Statements without parameters, several separated by ';' allowed.
    virtual void execute(const std::string& sql) = 0;
    // One statement; `?` marks each parameter. Throws engine::Error on failure.
    virtual std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params) = 0;
    // Statements sent together, their answers read after the last is sent: one round
    // trip to a server for all of them. Each answer is its rows or what the statement
    // threw; after one throws, the ones that follow it in the same transaction throw too.
    // Only where canSendTogether(); the others run them one by one.
    struct Sent {
        const std::string* sql;
        const std::vector<SqlValue>* params;
    };
    struct Answer {
        std::vector<SqlRow> rows;
        std::exception_ptr error;
    };
    [[nodiscard]] virtual bool canSendTogether() const { return false; }
    virtual std::vector<Answer> sendTogether(const std::vector<Sent>& statements);
    // A connection that lost its server is replaced rather than handed out again.
    [[nodiscard]] virtual bool healthy() const { return true; }
    // Work the store's commits leave for later (SQLite: copying its log back into the
    // database file once the log has grown), for a moment when no request waits on it.
    // Overdue: it has been done beside later commits and could not finish, so the log
    // only grows; it must be done while no write is under way.
    enum class Tidying { kNone, kDue, kOverdue };
    // After this connection's last commit; a connection may count what it reported.
    [[nodiscard]] virtual Tidying tidying() { return Tidying::kNone; }
    virtual void tidy() {}
};

// FIZZMARROW_SERVER_STORAGE_BASELINE=1 runs the store as it ran before connections kept
// their statements, SQLite's memory statistics were turned off and new requests were
// committed together, so that a benchmark measures both ways in one run.
bool storageBaseline();

// busyMillis: how long a statement waits for a lock before it throws StorageBusy.
std::unique_ptr<SqlConnection> openSqlite(const std::string& path, int busyMillis = 2000);
std::unique_ptr<SqlConnection> openPostgres(const std::string& url, int busyMillis = 2000);

}  // namespace server
