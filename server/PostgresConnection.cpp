#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "platform/base/Error.h"
#include "server/SqlConnection.h"
#include "server/Storage.h"

namespace server {

namespace {

// As on SQLite: the storage layer's texts are a fixed set, so a connection prepares each
// once (planning it once, and sending only its name and values after that); a cap guards
// against a caller that builds texts without end.
constexpr std::size_t kKeptStatements = 64;
// A statement may run this much longer than a lock may be waited for (the server's
// statement_timeout); past that and a second more without an answer (a server that is
// stopped still takes the bytes, so no socket time-out fires), the connection is given up.
constexpr int kStatementSlackMillis = 3000;
constexpr int kAnswerSlackMillis = 1000;
// Seconds a connection attempt may take, the least libpq honours.
constexpr const char* kConnectSeconds = "2";
// A transaction left open by a client that vanished holds its locks no longer than this.
constexpr int kIdleInTransactionMillis = 30000;

// SQLSTATEs of a server that is going away or not yet there, and of a lost connection:
// the request may be asked again shortly, so they are 503, not failures.
bool isUnavailable(std::string_view state) {
    return state.substr(0, 2) == "08" || state == "57P01" || state == "57P02" || state == "57P03";
}

// "?" placeholders become "$1", "$2"...; the storage layer's SQL has no "?" in literals.
std::string numberPlaceholders(const std::string& sql) {
    std::string out;
    int n = 0;
    for (char c : sql) {
        if (c == '?') {
            out.push_back('$');
            out += std::to_string(++n);
        } else
            out.push_back(c);
    }
    return out;
}

class PostgresConnection final : public SqlConnection {
  public:
    PostgresConnection(const std::string& url, int busyMillis)
        : url_(url),
          keep_(!storageBaseline()),
          statementMillis_(busyMillis + kStatementSlackMillis),
          busyMillis_(busyMillis) {
        connect();
    }
    ~PostgresConnection() override { PQfinish(conn_); }

    void execute(const std::string& sql) override {
        // A transaction on a lost connection is gone with it: its ROLLBACK has nothing
        // left to undo.
        if (sql == "ROLLBACK" && broken()) {
            inTransaction_ = false;
            return;
        }
        if (!inTransaction_) reviveIfLost();
        PGresult* result = wait(PQsendQuery(conn_, sql.c_str()));
        follow(sql);
        check(result);
        PQclear(result);
    }

    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params) override {
        std::vector<std::string> texts;
        const std::vector<const char*> values = bound(params, texts);
        const int count = static_cast<int>(params.size());
        // A read outside a transaction changes nothing, so it may be asked again on a new
        // connection when the one it was sent on turns out to be lost.
        const bool retryable = !inTransaction_ && sql.rfind("SELECT", 0) == 0;
        PGresult* result = nullptr;
        for (bool firstTry = true;; firstTry = false) {
            try {
                if (!inTransaction_) reviveIfLost();
                result = run(sql, count, values);
                follow(sql);
                check(result);  // returns only when the statement succeeded
                break;
            } catch (const StorageUnavailable&) {
                if (!firstTry || !retryable || !lost_) throw;
            }
        }
        return rowsOf(result);
    }

    [[nodiscard]] bool canSendTogether() const override { return keep_; }

    // In libpq's pipeline mode: every statement is sent (each kept statement prepared
    // first, once per connection), then one sync, then the answers are read in order,
    // each within the statement's deadline. PostgreSQL skips what follows a failed
    // statement up to the sync, which is its own transaction's end: those answers are
    // errors too. Only inside a transaction, whose loss loses the whole batch anyway.
    std::vector<Answer> sendTogether(const std::vector<Sent>& statements) override {
        if (broken()) throw StorageUnavailable("PostgreSQL: the connection was lost");
        std::vector<Answer> answers(statements.size());
        std::vector<const std::string*> names(statements.size());
        for (std::size_t i = 0; i < statements.size(); ++i)
            names[i] = prepared(*statements[i].sql, static_cast<int>(statements[i].params->size()));
        if (PQenterPipelineMode(conn_) != 1) throw StorageFailure("PostgreSQL: " + std::string(PQerrorMessage(conn_)));
        std::string failed;
        for (std::size_t i = 0; i < statements.size() && failed.empty(); ++i) {
            std::vector<std::string> texts;
            const std::vector<const char*> values = bound(*statements[i].params, texts);
            const int count = static_cast<int>(values.size());
            const int sent =
                names[i] ? PQsendQueryPrepared(conn_, names[i]->c_str(), count, values.data(), nullptr, nullptr, 0)
                         : PQsendQueryParams(conn_, numberPlaceholders(*statements[i].sql).c_str(), count, nullptr,
                                             values.data(), nullptr, nullptr, 0);
            if (sent != 1) failed = PQerrorMessage(conn_);
        }
        if (failed.empty() && PQpipelineSync(conn_) != 1) failed = PQerrorMessage(conn_);
        if (!failed.empty()) {
            // The connection cannot be trusted with what is half sent: it is never used again.
            lost_ = true;
            throw StorageUnavailable("PostgreSQL: " + failed);
        }
        const auto deadline = answerDeadline();
        for (std::size_t i = 0; i < statements.size(); ++i) {
            awaitAnswer(deadline);
            PGresult* result = PQgetResult(conn_);
            if (!result) {
                answers[i].error = std::make_exception_ptr(StorageFailure("PostgreSQL: a statement had no answer"));
                continue;
            }
            if (PQresultStatus(result) == PGRES_PIPELINE_ABORTED) {
                PQclear(result);
                answers[i].error = std::make_exception_ptr(StorageFailure("PostgreSQL: an earlier statement failed"));
            } else {
                const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
                if (state && std::string_view(state) == "0A000") kept_.erase(*statements[i].sql);
                try {
                    check(result);
                    answers[i].rows = rowsOf(result);
                } catch (...) {
                    answers[i].error = std::current_exception();
                }
            }
            // Each statement's answer ends with a null.
            for (;;) {
                awaitAnswer(deadline);
                PGresult* more = PQgetResult(conn_);
                if (!more) break;
                PQclear(more);
            }
        }
        // The sync's own answer, then out of pipeline mode.
        for (;;) {
            awaitAnswer(deadline);
            PGresult* rest = PQgetResult(conn_);
            if (!rest) break;
            const bool sync = PQresultStatus(rest) == PGRES_PIPELINE_SYNC;
            PQclear(rest);
            if (sync) break;
        }
        PQexitPipelineMode(conn_);
        return answers;
    }

    [[nodiscard]] bool healthy() const override { return !broken(); }

  private:
    // The parameters as libpq takes them: texts, or null for SQL's NULL; numbers are
    // written into texts, which must outlive the call.
    static std::vector<const char*> bound(const std::vector<SqlValue>& params, std::vector<std::string>& texts) {
        texts.assign(params.size(), {});
        std::vector<const char*> values(params.size(), nullptr);
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (const auto* number = std::get_if<std::int64_t>(&params[i])) {
                texts[i] = std::to_string(*number);
                values[i] = texts[i].c_str();
            } else if (const auto* text = std::get_if<std::string>(&params[i])) {
                values[i] = text->c_str();
            }
        }
        return values;
    }

    static std::vector<SqlRow> rowsOf(PGresult* result) {
        std::vector<SqlRow> rows;
        int found = PQntuples(result), columns = PQnfields(result);
        rows.reserve(static_cast<std::size_t>(found));
        for (int r = 0; r < found; ++r) {
            SqlRow row;
            row.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result, r, c))
                    row.emplace_back(std::nullopt);
                else
                    row.emplace_back(
                        std::string(PQgetvalue(result, r, c), static_cast<std::size_t>(PQgetlength(result, r, c))));
            }
            rows.push_back(std::move(row));
        }
        PQclear(result);
        return rows;
    }

    // Whether a transaction is open, from the statements sent, whichever way they went
    // (the group commit begins and ends its own as queries): a connection lost inside one
    // must not be replaced there, or the rest of the transaction would run without it.
    void follow(const std::string& sql) {
        if (sql.rfind("BEGIN", 0) == 0) inTransaction_ = true;
        if (sql == "COMMIT" || sql == "ROLLBACK") inTransaction_ = false;
    }

    void connect() {
        // The address's own settings first; a time-out it names is kept.
        std::vector<const char*> keys = {"dbname"}, values = {url_.c_str()};
        if (url_.find("connect_timeout=") == std::string::npos) {
            keys.push_back("connect_timeout");
            values.push_back(kConnectSeconds);
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            // The address may carry a password: say only that it failed, and why.
            std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            conn_ = nullptr;
            throw StorageUnavailable("cannot connect to PostgreSQL: " + message);
        }
        lost_ = false;
        inTransaction_ = false;
        kept_.clear();  // a new session has none of the old one's statements
        execute("SET client_min_messages = warning");
        execute("SET lock_timeout = " + std::to_string(busyMillis_));
        execute("SET statement_timeout = " + std::to_string(statementMillis_));
        execute("SET idle_in_transaction_session_timeout = " + std::to_string(kIdleInTransactionMillis));
    }

    [[nodiscard]] bool broken() const { return lost_ || !conn_ || PQstatus(conn_) != CONNECTION_OK; }

    // A connection whose server went away while it sat in the pool (a restart) has the
    // server's farewell waiting on its socket: it is found out here, before a statement is
    // sent on it, and a new one is opened in its place. Only between transactions, as one
    // under way is lost with its connection.
    void reviveIfLost() {
        if (conn_ && !lost_) {
            pollfd socket{PQsocket(conn_), POLLIN, 0};
            if (socket.fd >= 0 && ::poll(&socket, 1, 0) > 0 && (PQconsumeInput(conn_) == 0 || broken())) lost_ = true;
        }
        if (!broken()) return;
        PQfinish(conn_);
        conn_ = nullptr;
        connect();
    }

    PGresult* run(const std::string& sql, int count, const std::vector<const char*>& values) {
        PGresult* result = nullptr;
        for (bool again = true;; again = false) {
            const std::string* name = prepared(sql, count);
            if (!name) {
                std::string numbered = numberPlaceholders(sql);
                result = wait(
                    PQsendQueryParams(conn_, numbered.c_str(), count, nullptr, values.data(), nullptr, nullptr, 0));
                break;
            }
            result = wait(PQsendQueryPrepared(conn_, name->c_str(), count, values.data(), nullptr, nullptr, 0));
            // A table under a kept statement changed the columns it returns, and PostgreSQL
            // refuses to run the old plan: the statement is prepared afresh, and a call
            // outside a transaction (which the failure did not spoil) runs again.
            const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
            if (!state || std::string_view(state) != "0A000") break;
            kept_.erase(sql);
            if (!again || PQtransactionStatus(conn_) != PQTRANS_IDLE) break;
            PQclear(result);
        }
        return result;
    }

    // The result of what was just sent, waited for no longer than the statement's deadline:
    // the first error of a list of statements, else the last result.
    PGresult* wait(int sent) {
        if (!sent) {
            lost_ = true;
            throw StorageUnavailable(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
        }
        const auto deadline = answerDeadline();
        PGresult* kept = nullptr;
        for (;;) {
            try {
                awaitAnswer(deadline);
            } catch (...) {
                PQclear(kept);
                throw;
            }
            PGresult* next = PQgetResult(conn_);
            if (!next) break;
            if (kept && failed(kept)) {
                PQclear(next);
            } else {
                PQclear(kept);
                kept = next;
            }
        }
        if (!kept) {
            lost_ = broken();
            throw StorageUnavailable(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
        }
        return kept;
    }

    [[nodiscard]] std::chrono::steady_clock::time_point answerDeadline() const {
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(statementMillis_ + kAnswerSlackMillis);
    }

    // Returns once the next result can be taken without waiting; past the deadline, or
    // when the server is gone, what it did with the statement cannot be known, so the
    // connection is never used again.
    void awaitAnswer(std::chrono::steady_clock::time_point deadline) {
        while (PQisBusy(conn_)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd socket{PQsocket(conn_), POLLIN, 0};
            const int ready = left.count() > 0 ? ::poll(&socket, 1, static_cast<int>(left.count())) : 0;
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0 || PQconsumeInput(conn_) == 0) {
                lost_ = true;
                throw StorageUnavailable(ready == 0 ? "PostgreSQL did not answer in time"
                                                    : std::string("PostgreSQL: ") + PQerrorMessage(conn_));
            }
        }
    }

    static bool failed(PGresult* result) {
        return PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK;
    }

    // The name of the statement the connection keeps for sql, prepared now if need be;
    // nothing when it keeps none for it. A statement outlives the transaction that
    // prepared it, even one rolled back, and is dropped only with the connection.
    const std::string* prepared(const std::string& sql, int paramCount) {
        if (!keep_) return nullptr;
        if (auto it = kept_.find(sql); it != kept_.end()) return &it->second;
        if (kept_.size() >= kKeptStatements) return nullptr;
        // Never a name used before on this connection: a forgotten statement stays there.
        std::string name = "fz" + std::to_string(++prepares_);
        PGresult* made = wait(PQsendPrepare(conn_, name.c_str(), numberPlaceholders(sql).c_str(), paramCount, nullptr));
        check(made);
        PQclear(made);
        return &kept_.emplace(sql, std::move(name)).first->second;
    }

    void check(PGresult* result) {
        ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        std::string message = PQresultErrorMessage(result);
        if (message.empty()) message = PQerrorMessage(conn_);
        const char* field = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        const std::string state = field ? field : "";
        PQclear(result);
        // 55P03: lock_timeout ran out; 57014: statement_timeout did.
        if (state == "55P03" || state == "57014") throw StorageBusy("PostgreSQL: " + message);
        if (isUnavailable(state) || broken()) {
            lost_ = lost_ || broken();
            throw StorageUnavailable("PostgreSQL: " + message);
        }
        throw StorageFailure("PostgreSQL: " + message);
    }

    std::string url_;
    PGconn* conn_ = nullptr;
    bool keep_;
    int statementMillis_;
    int busyMillis_;
    bool lost_ = false;
    bool inTransaction_ = false;
    std::unordered_map<std::string, std::string> kept_;  // SQL text -> statement name
    unsigned long prepares_ = 0;
};

}  // namespace

std::unique_ptr<SqlConnection> openPostgres(const std::string& url, int busyMillis) {
    return std::make_unique<PostgresConnection>(url, busyMillis);
}

}  // namespace server
