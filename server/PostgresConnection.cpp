#include <libpq-fe.h>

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
        : conn_(PQconnectdb(url.c_str())), keep_(!storageBaseline()) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            // The address may carry a password: say only that it failed, and why.
            std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            throw StorageFailure("cannot connect to PostgreSQL: " + message);
        }
        execute("SET client_min_messages = warning");
        execute("SET lock_timeout = " + std::to_string(busyMillis));
    }
    ~PostgresConnection() override { PQfinish(conn_); }

    void execute(const std::string& sql) override {
        PGresult* result = PQexec(conn_, sql.c_str());
        check(result);
        PQclear(result);
    }

    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params) override {
        std::vector<std::string> texts;
        const std::vector<const char*> values = bound(params, texts);
        const int count = static_cast<int>(params.size());
        PGresult* result = nullptr;
        for (bool again = true;; again = false) {
            const std::string* name = prepared(sql, count);
            if (!name) {
                std::string numbered = numberPlaceholders(sql);
                result = PQexecParams(conn_, numbered.c_str(), count, nullptr, values.data(), nullptr, nullptr, 0);
                break;
            }
            result = PQexecPrepared(conn_, name->c_str(), count, values.data(), nullptr, nullptr, 0);
            // A table under a kept statement changed the columns it returns, and PostgreSQL
            // refuses to run the old plan: the statement is prepared afresh, and a call
            // outside a transaction (which the failure did not spoil) runs again.
            const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
            if (!state || std::string_view(state) != "0A000") break;
            kept_.erase(sql);
            if (!again || PQtransactionStatus(conn_) != PQTRANS_IDLE) break;
            PQclear(result);
        }
        check(result);
        return rowsOf(result);
    }

    [[nodiscard]] bool canSendTogether() const override { return keep_; }

    // In libpq's pipeline mode: every statement is sent (each kept statement prepared
    // first, once per connection), then one sync, then the answers are read in order.
    // PostgreSQL skips what follows a failed statement up to the sync, which is its own
    // transaction's end: those answers are errors too.
    std::vector<Answer> sendTogether(const std::vector<Sent>& statements) override {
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
            // The connection cannot be trusted with what is half sent: it goes.
            PQfinish(conn_);
            conn_ = nullptr;
            throw StorageFailure("PostgreSQL: " + failed);
        }
        for (std::size_t i = 0; i < statements.size(); ++i) {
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
            while (PGresult* more = PQgetResult(conn_)) PQclear(more);
        }
        // The sync's own answer, then out of pipeline mode.
        while (PGresult* rest = PQgetResult(conn_)) {
            const bool sync = PQresultStatus(rest) == PGRES_PIPELINE_SYNC;
            PQclear(rest);
            if (sync) break;
        }
        PQexitPipelineMode(conn_);
        return answers;
    }

    [[nodiscard]] bool healthy() const override { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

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

    // The name of the statement the connection keeps for sql, prepared now if need be;
    // nothing when it keeps none for it. A statement outlives the transaction that
    // prepared it, even one rolled back, and is dropped only with the connection.
    const std::string* prepared(const std::string& sql, int paramCount) {
        if (!keep_) return nullptr;
        if (auto it = kept_.find(sql); it != kept_.end()) return &it->second;
        if (kept_.size() >= kKeptStatements) return nullptr;
        // Never a name used before on this connection: a forgotten statement stays there.
        std::string name = "fz" + std::to_string(++prepares_);
        PGresult* made = PQprepare(conn_, name.c_str(), numberPlaceholders(sql).c_str(), paramCount, nullptr);
        check(made);
        PQclear(made);
        return &kept_.emplace(sql, std::move(name)).first->second;
    }

    void check(PGresult* result) {
        ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        std::string message = PQresultErrorMessage(result);
        if (message.empty()) message = PQerrorMessage(conn_);
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        // 55P03: lock_timeout ran out.
        bool busy = state && std::string_view(state) == "55P03";
        PQclear(result);
        if (busy) throw StorageBusy("PostgreSQL: " + message);
        throw StorageFailure("PostgreSQL: " + message);
    }

    PGconn* conn_;
    bool keep_;
    std::unordered_map<std::string, std::string> kept_;  // SQL text -> statement name
    unsigned long prepares_ = 0;
};

}  // namespace

std::unique_ptr<SqlConnection> openPostgres(const std::string& url, int busyMillis) {
    return std::make_unique<PostgresConnection>(url, busyMillis);
}

}  // namespace server
