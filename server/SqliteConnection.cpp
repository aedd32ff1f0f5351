#include <sqlite3.h>

#include <cstdlib>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/base/Error.h"
#include "server/SqlConnection.h"
#include "server/Storage.h"

namespace server {

namespace {

// The storage layer's statements are a fixed set of texts, so a connection prepares each
// once and keeps it; a cap guards against a caller that builds texts without end.
constexpr std::size_t kKeptStatements = 64;

// The log's length, in pages, past which a commit asks for a checkpoint (SQLite's own
// threshold). SQLite would run it inside that commit, which then waits for two more disk
// flushes and the copying: the group commit runs it beside the next commits instead.
constexpr int kCheckpointPages = 1000;
// A checkpoint beside a commit copies all but that commit's pages, and the log starts
// again from its beginning only once a write begins with every page copied: under a
// steady stream of commits it never does, and the file grows without end. Past this
// length the checkpoint runs between two commits (about 64 MB of log at 4 KB pages).
constexpr int kOverduePages = 16 * kCheckpointPages;

// SQLite counts every allocation under one process-wide mutex unless told not to, and
// every request thread queues on it. Only possible before the library starts, so the
// first store opened decides; a process that started SQLite earlier keeps its counting.
void configureLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!storageBaseline()) sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_initialize();
    });
}

class SqliteConnection final : public SqlConnection {
  public:
    SqliteConnection(const std::string& path, int busyMillis) : keep_(!storageBaseline()) {
        configureLibraryOnce();
        int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StorageFailure("cannot open the SQLite store " + path + ": " + message);
        }
        sqlite3_busy_timeout(db_, busyMillis);
        // WAL lets readers go on while one writer commits; FULL makes every commit reach
        // the disk before the service acknowledges it.
        execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON");
        // In place of SQLite's checkpoint inside the commit (the baseline keeps that).
        if (keep_) sqlite3_wal_hook(db_, &SqliteConnection::logGrew, this);
    }
    ~SqliteConnection() override {
        for (auto& [text, statement] : kept_) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    void execute(const std::string& sql) override {
        char* error = nullptr;
        if (int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error); rc != SQLITE_OK) {
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            fail(rc, message);
        }
    }

    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params) override {
        auto [statement, kept] = prepared(sql);
        // A kept statement is reset (and its bindings dropped) for the next caller however
        // this one ends; one made for this call alone is finalised.
        struct Done {
            sqlite3_stmt* s;
            bool kept;
            ~Done() {
                if (kept) {
                    sqlite3_reset(s);
                    sqlite3_clear_bindings(s);
                } else {
                    sqlite3_finalize(s);
                }
            }
        } done{statement, kept};
        for (std::size_t i = 0; i < params.size(); ++i) {
            int index = static_cast<int>(i + 1);
            const SqlValue& value = params[i];
            if (std::holds_alternative<std::monostate>(value)) {
                sqlite3_bind_null(statement, index);
            } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
                sqlite3_bind_int64(statement, index, *number);
            } else {
                // The parameters outlive the statement's run (it is reset before this returns),
                // so SQLite reads the caller's text in place.
                const auto& text = std::get<std::string>(value);
                sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        std::vector<SqlRow> rows;
        for (;;) {
            int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) fail(rc, sqlite3_errmsg(db_));
            int columns = sqlite3_column_count(statement);
            SqlRow row;
            row.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(statement, c) == SQLITE_NULL) {
                    row.emplace_back(std::nullopt);
                } else {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                    row.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c))));
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Due once per kCheckpointPages the log grows: a pass beside the commits copies what
    // the last pass left, and one pass after every commit would flush the database file
    // as often as the log.
    [[nodiscard]] Tidying tidying() override {
        if (logPages_ < askedAt_) askedAt_ = 0;  // the log started again from its beginning
        if (logPages_ >= kOverduePages) return Tidying::kOverdue;
        if (logPages_ < askedAt_ + kCheckpointPages) return Tidying::kNone;
        askedAt_ = logPages_;
        return Tidying::kDue;
    }

    void tidy() override {
        logPages_ = 0;
        // Passive: it copies what no reader still needs and never waits for a lock, so a
        // writer may commit meanwhile. A checkpoint that cannot run now is asked for again
        // by the next commit.
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }

  private:
    static int logGrew(void* self, sqlite3*, const char*, int pages) {
        static_cast<SqliteConnection*>(self)->logPages_ = pages;
        return SQLITE_OK;
    }

    // The statement for sql, and whether the connection keeps it.
    std::pair<sqlite3_stmt*, bool> prepared(const std::string& sql) {
        if (keep_) {
            if (auto it = kept_.find(sql); it != kept_.end()) return {it->second, true};
        }
        bool keep = keep_ && kept_.size() < kKeptStatements;
        sqlite3_stmt* statement = nullptr;
        if (int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                                        keep ? SQLITE_PREPARE_PERSISTENT : 0, &statement, nullptr);
            rc != SQLITE_OK)
            fail(rc, sqlite3_errmsg(db_));
        if (keep) kept_.emplace(sql, statement);
        return {statement, keep};
    }

    [[noreturn]] static void fail(int rc, const std::string& message) {
        int primary = rc & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw StorageBusy("SQLite: " + message);
        throw StorageFailure("SQLite: " + message);
    }

    sqlite3* db_ = nullptr;
    bool keep_;
    std::unordered_map<std::string, sqlite3_stmt*> kept_;
    int logPages_ = 0;  // the log's length after this connection's last commit
    int askedAt_ = 0;   // its length when this connection last found a checkpoint due
};

}  // namespace

bool storageBaseline() {
    static const bool on = [] {
        const char* v = std::getenv("FIZZMARROW_SERVER_STORAGE_BASELINE");
        return v && std::string_view(v) == "1";
    }();
    return on;
}

std::unique_ptr<SqlConnection> openSqlite(const std::string& path, int busyMillis) {
    return std::make_unique<SqliteConnection>(path, busyMillis);
}

}  // namespace server
