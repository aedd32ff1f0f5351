#include "platform/store/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <bit>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/store/DurableFolder.h"

namespace engine {

namespace {

// How a value's kind is written in the "kind" column. Floats are stored as the
// integer of their bits: SQLite would turn a NaN into NULL and we want every float
// to read back exactly as it was set.
constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
constexpr int kKindText = 2;

// The one process that writes the file is us; a lock held longer than this is a
// stuck competitor, and waiting longer would freeze a frame.
constexpr int kBusyTimeoutMs = 1000;

constexpr const char* kCreateSchema =
    "CREATE TABLE prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)),"
    " value NOT NULL"
    ") WITHOUT ROWID";

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement prepare(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    return Statement(s);
}

// Result codes that say the file itself is bad, not that it is busy or out of reach.
bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string message(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " (code " + std::to_string(rc) + ")";
}

bool exec(sqlite3* db, const char* sql, std::string& error) {
    char* text = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &text);
    if (rc == SQLITE_OK) return true;
    error = std::string(text ? text : sqlite3_errstr(rc)) + " (code " + std::to_string(rc) + ")";
    sqlite3_free(text);
    return false;
}

bool sameValue(const std::variant<std::int32_t, float, std::string>& a,
               const std::variant<std::int32_t, float, std::string>& b) {
    if (a.index() != b.index()) return false;
    if (auto* f = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

std::string stamp() {
    LocalDateTime t = LocalDateTime::fromUnix(static_cast<std::int64_t>(std::time(nullptr)));
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

const char* const kCompanions[] = {"-wal", "-shm"};

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(std::string path) : path_(std::move(path)) { openAndLoad(); }

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::openInFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) Log::error("preference folder \"" + folder + "\" cannot be created: " + ec.message());
    return std::make_unique<SqlitePreferenceStore>(folder + "/" + kFileName);
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    try {
        save();
    } catch (...) {
        // Out of memory while logging a failed save: nothing more can be done here.
    }
    closeDatabase();
}

std::int32_t SqlitePreferenceStore::getInt(const std::string& key, std::int32_t fallback) {
    return valueOfKind(values_, key, fallback);
}

float SqlitePreferenceStore::getFloat(const std::string& key, float fallback) {
    return valueOfKind(values_, key, fallback);
}

std::string SqlitePreferenceStore::getString(const std::string& key, const std::string& fallback) {
    return valueOfKind(values_, key, fallback);
}

void SqlitePreferenceStore::setInt(const std::string& key, std::int32_t value) { set(key, value); }
void SqlitePreferenceStore::setFloat(const std::string& key, float value) { set(key, value); }
void SqlitePreferenceStore::setString(const std::string& key, const std::string& value) { set(key, value); }

bool SqlitePreferenceStore::hasKey(const std::string& key) { return values_.find(key) != values_.end(); }

void SqlitePreferenceStore::set(const std::string& key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // A key that is not pending matches the file already: the game sets the same
        // values over and over, and those must not cost a write.
        if (sameValue(it->second, value)) return;
        it->second = std::move(value);
    } else {
        values_.emplace(key, std::move(value));
    }
    dirty_.insert(key);
    changed();
}

void SqlitePreferenceStore::deleteKey(const std::string& key) {
    // Without an open file the key may still be in the file we could not read yet.
    if (values_.erase(key) > 0 || !db_) dirty_.insert(key);
    changed();
}

void SqlitePreferenceStore::deleteAll() {
    values_.clear();
    dirty_.clear();
    clearPending_ = true;
    changed();
}

void SqlitePreferenceStore::save() {
    if (dirty_.empty() && !clearPending_) return;
    if (!db_) {
        openAndLoad();
        if (!db_) return;  // openAndLoad has said why
    }
    std::string error;
    const bool written = writeChanges(error);
    DurableFolder::written();
    if (written) {
        dirty_.clear();
        clearPending_ = false;
        return;
    }
    Log::error("preferences not saved to \"" + path_ + "\": " + error + "; " + std::to_string(pendingChanges()) +
               " changes kept for the next save");
}

bool SqlitePreferenceStore::writeChanges(std::string& error) {
    if (!exec(db_, "BEGIN IMMEDIATE", error)) return false;
    auto fail = [&](const std::string& text) {
        error = text;
        if (!sqlite3_get_autocommit(db_)) {
            std::string ignored;
            exec(db_, "ROLLBACK", ignored);
        }
        return false;
    };
    if (clearPending_ && !exec(db_, "DELETE FROM prefs", error)) return fail(error);

    int rc = SQLITE_OK;
    Statement upsert = prepare(db_, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", rc);
    if (rc != SQLITE_OK) return fail(message(db_, rc));
    Statement erase = prepare(db_, "DELETE FROM prefs WHERE key = ?1", rc);
    if (rc != SQLITE_OK) return fail(message(db_, rc));

    for (const std::string& key : dirty_) {
        auto it = values_.find(key);
        sqlite3_stmt* s = it == values_.end() ? erase.get() : upsert.get();
        sqlite3_reset(s);
        sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (it != values_.end()) {
            const Value& v = it->second;
            if (auto* i = std::get_if<std::int32_t>(&v)) {
                sqlite3_bind_int(s, 2, kKindInt);
                sqlite3_bind_int64(s, 3, *i);
            } else if (auto* f = std::get_if<float>(&v)) {
                sqlite3_bind_int(s, 2, kKindFloat);
                sqlite3_bind_int64(s, 3, std::bit_cast<std::uint32_t>(*f));
            } else {
                const std::string& t = std::get<std::string>(v);
                sqlite3_bind_int(s, 2, kKindText);
                sqlite3_bind_text64(s, 3, t.data(), t.size(), SQLITE_STATIC, SQLITE_UTF8);
            }
        }
        rc = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (rc != SQLITE_DONE) return fail(message(db_, rc));
    }
    upsert.reset();
    erase.reset();
    if (!exec(db_, "COMMIT", error)) return fail(error);
    return true;
}

void SqlitePreferenceStore::openAndLoad() {
    std::unordered_map<std::string, Value> rows;
    std::string reason;
    OpenResult result = tryOpen(rows, reason);
    if (result == OpenResult::kBroken) {
        if (moveAside(reason)) {
            rows.clear();
            result = tryOpen(rows, reason);
        } else {
            result = OpenResult::kFailed;
            reason = "it could not be moved aside";
        }
    }
    if (result != OpenResult::kOpened) {
        Log::error("preference store \"" + path_ + "\" cannot be opened: " + reason +
                   "; working from memory until a save succeeds (" + std::to_string(pendingChanges()) +
                   " changes pending)");
        return;
    }
    // Normally memory is empty here. After an open that failed earlier, what the game
    // changed since then wins over what the file holds.
    if (clearPending_) return;
    for (auto& [key, value] : rows) {
        if (!dirty_.count(key)) values_.try_emplace(key, std::move(value));
    }
    changed();
}

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::tryOpen(std::unordered_map<std::string, Value>& rows,
                                                                 std::string& reason) {
    closeDatabase();
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto failWith = [&](OpenResult result, const std::string& why) {
        reason = why;
        closeDatabase();
        return result;
    };
    auto failOn = [&](int code) {
        return failWith(isDamage(code) ? OpenResult::kBroken : OpenResult::kFailed, message(db_, code));
    };
    if (rc != SQLITE_OK) return failOn(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Closing the last connection normally checkpoints and deletes the -wal file,
    // even one that belongs to a file we are about to move aside. Until the file is
    // known to be ours, a close leaves everything where it is.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Read before anything is written, so a file that is not ours stays as it was.
    Statement s = prepare(db_, "PRAGMA user_version", rc);
    if (rc != SQLITE_OK) return failOn(rc);
    rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW) return failOn(rc);
    int version = sqlite3_column_int(s.get(), 0);
    s.reset();
    if (version > kSchemaVersion) {
        return failWith(OpenResult::kBroken, "its schema version " + std::to_string(version) + " is newer than ours (" +
                                                 std::to_string(kSchemaVersion) + ")");
    }

    // A torn copy can have a sound first page; the check walks every page, which
    // costs little for a file of a few pages.
    s = prepare(db_, "PRAGMA quick_check", rc);
    if (rc != SQLITE_OK) return failOn(rc);
    rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW) return failOn(rc);
    const unsigned char* checkText = sqlite3_column_text(s.get(), 0);
    std::string check = checkText ? reinterpret_cast<const char*>(checkText) : "";
    s.reset();
    if (check != "ok") return failWith(OpenResult::kBroken, "it is damaged (" + check + ")");

    int tables = 0;
    s = prepare(db_, "SELECT count(*) FROM sqlite_schema", rc);
    if (rc != SQLITE_OK) return failOn(rc);
    rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW) return failOn(rc);
    tables = sqlite3_column_int(s.get(), 0);
    s.reset();
    if (version == 0 && tables > 0) return failWith(OpenResult::kBroken, "it is not a preference store");

    if (version > 0) {
        s = prepare(db_, "SELECT key, kind, value FROM prefs", rc);
        // Our version number on a file without our table: someone else's layout.
        if (rc != SQLITE_OK) {
            return failWith(isDamage(rc) || (rc & 0xff) == SQLITE_ERROR ? OpenResult::kBroken : OpenResult::kFailed,
                            "its table cannot be read: " + message(db_, rc));
        }
        int skipped = 0;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            sqlite3_stmt* row = s.get();
            const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
            std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
            int kind = sqlite3_column_int(row, 1);
            int type = sqlite3_column_type(row, 2);
            std::int64_t number = sqlite3_column_int64(row, 2);
            if (kind == kKindInt && type == SQLITE_INTEGER && number >= std::numeric_limits<std::int32_t>::min() &&
                number <= std::numeric_limits<std::int32_t>::max()) {
                rows.insert_or_assign(std::move(key), static_cast<std::int32_t>(number));
            } else if (kind == kKindFloat && type == SQLITE_INTEGER && number >= 0 &&
                       number <= std::numeric_limits<std::uint32_t>::max()) {
                rows.insert_or_assign(std::move(key), std::bit_cast<float>(static_cast<std::uint32_t>(number)));
            } else if (kind == kKindText && (type == SQLITE_TEXT || type == SQLITE_BLOB)) {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
                rows.insert_or_assign(
                    std::move(key),
                    std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 2))));
            } else {
                ++skipped;  // written by something else; left in the file untouched
            }
        }
        if (rc != SQLITE_DONE) {
            rows.clear();
            return failOn(rc);
        }
        s.reset();
        if (skipped > 0) {
            Log::warning("preference store \"" + path_ + "\": " + std::to_string(skipped) +
                         " rows of an unknown form were skipped");
        }
    }

    // Only now, with the file known to be ours, is anything written to it.
    std::string error;
    if (!exec(db_, "PRAGMA journal_mode = WAL", error) || !exec(db_, "PRAGMA synchronous = FULL", error)) {
        return failWith(OpenResult::kFailed, error);
    }
    if (version == 0) {
        std::string create = std::string("BEGIN IMMEDIATE; ") + kCreateSchema +
                             "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT";
        if (!exec(db_, create.c_str(), error)) {
            std::string ignored;
            if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK", ignored);
            return failWith(OpenResult::kFailed, "its table cannot be created: " + error);
        }
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenResult::kOpened;
}

void SqlitePreferenceStore::closeDatabase() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqlitePreferenceStore::moveAside(const std::string& reason) {
    namespace fs = std::filesystem;
    closeDatabase();
    std::error_code ec;
    std::string base = path_ + ".broken-" + stamp();
    std::string target = base;
    for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n) {
        target = base + "-" + std::to_string(n);
    }
    fs::rename(path_, target, ec);
    if (ec) {
        Log::error("preference store \"" + path_ + "\" cannot be read (" + reason +
                   ") and cannot be moved aside: " + ec.message());
        return false;
    }
    for (const char* companion : kCompanions) {
        std::string from = path_ + companion;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, target + companion, ec);
        if (ec) Log::error("cannot move \"" + from + "\" aside: " + ec.message());
    }
    Log::error("preference store \"" + path_ + "\" cannot be read (" + reason + "); moved aside to \"" + target +
               "\", starting with an empty store");
    return true;
}

}  // namespace engine
