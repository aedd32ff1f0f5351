// The preference store of an installation: one SQLite file in the user data folder.
//
// Everything is loaded into memory when the store opens, so reads never touch the
// file. Sets change memory and remember the key; save() writes every change since
// the last successful save in one transaction, so a crash leaves either all of a
// save or none of it. The destructor saves what is left.
//
// A file that cannot be read (not a database, a newer layout than ours, a torn copy)
// is renamed to "<file>.broken-YYYYMMDD-HHMMSS" (with its -wal and -shm files) and
// the store starts empty; nothing is ever deleted. A save that fails is logged and
// its changes stay pending for the next save.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "platform/store/PreferenceStore.h"

struct sqlite3;

namespace engine {

class SqlitePreferenceStore : public PreferenceStore {
  public:
    // The name of the store's file inside the user data folder.
    static constexpr const char* kFileName = "prefs.db";
    // Our layout of the file, kept in PRAGMA user_version.
    static constexpr int kSchemaVersion = 1;

    // Opens (or creates) the store file at path. Never throws for a bad file.
    explicit SqlitePreferenceStore(std::string path);
    // Opens "<folder>/prefs.db", creating the folder when it is missing.
    static std::unique_ptr<SqlitePreferenceStore> openInFolder(const std::string& folder);

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    std::int32_t getInt(const std::string& key, std::int32_t fallback = 0) override;
    float getFloat(const std::string& key, float fallback = 0.0f) override;
    std::string getString(const std::string& key, const std::string& fallback = "") override;
    void setInt(const std::string& key, std::int32_t value) override;
    void setFloat(const std::string& key, float value) override;
    void setString(const std::string& key, const std::string& value) override;
    bool hasKey(const std::string& key) override;
    void deleteKey(const std::string& key) override;
    void deleteAll() override;
    void save() override;

    const std::string& path() const { return path_; }
    // True when a database file is open (false after a file that could not be opened
    // nor moved aside; the store then works from memory and retries at every save).
    bool isOpen() const { return db_ != nullptr; }
    // Changes not yet written: changed or deleted keys, plus one for a pending delete-all.
    std::size_t pendingChanges() const { return dirty_.size() + (clearPending_ ? 1 : 0); }

  private:
    using Value = std::variant<std::int32_t, float, std::string>;
    enum class OpenResult { kOpened, kBroken, kFailed };

    void set(const std::string& key, Value value);
    // Opens the file and merges its rows under the changes made in memory.
    void openAndLoad();
    OpenResult tryOpen(std::unordered_map<std::string, Value>& rows, std::string& reason);
    void closeDatabase();
    // Renames the broken file and its companions; false when that failed.
    bool moveAside(const std::string& reason);
    bool writeChanges(std::string& error);

    std::string path_;
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, Value> values_;
    // Keys set or deleted since the last successful save.
    std::unordered_set<std::string> dirty_;
    // deleteAll() since the last successful save: the table is emptied first.
    bool clearPending_ = false;
};

}  // namespace engine
