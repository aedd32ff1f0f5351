// The SQLite store against real files: when values reach the file, what a killed
// process keeps, what happens to files it cannot read, and writes that fail.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TempFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "platform/store/PrefsFlush.h"
#include "platform/store/SqlitePreferenceStore.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::SqlitePreferenceStore;

// Returns the bytes unchanged, or an empty string when the file is missing or empty.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the caller goes on.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs statements on the file through a connection of its own.
void rawSql(const std::string& path, const std::string& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error);
    // Not fatal, so that the message is freed and the connection closed even when a statement
    // fails.
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Names in the folder that start with "prefs.db.broken-", sorted.
std::vector<std::string> brokenFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        // This also matches a moved "-wal" companion, because only the start of the name is
        // compared.
        if (name.rfind("prefs.db.broken-", 0) == 0) names.push_back(name);
    }
    // Folder order is unspecified. Sorting puts a name ahead of the same name with "-wal" added,
    // so the first entry is the database and not its log.
    std::sort(names.begin(), names.end());
    return names;
}

// "prefs.db.broken-" followed by the date and time as YYYYMMDD-HHMMSS.
bool isDatedName(const std::string& name) {
    const std::string prefix = "prefs.db.broken-";
    // Eight digits, a dash and six digits make 15 characters. The exact length rules out names
    // with anything added, such as "-wal".
    if (name.size() != prefix.size() + 15 || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = 0; i < 15; ++i) {
        char c = name[prefix.size() + i];
        // Index 8 must be the dash and every other place a digit. Only the shape is checked, so
        // 99999999-999999 would pass.
        if (i == 8 ? c != '-' : (c < '0' || c > '9')) return false;
    }
    return true;
}

class SqlitePreferenceStoreTest : public ::testing::Test {
  protected:
    // The log is shared by the tests in the process; without clearing it, a test could find a
    // message left by an earlier one.
    void SetUp() override { Log::clear(); }
    TempFolder folder;
    // Built from folder, which must therefore stay declared above it.
    std::string path = folder.file("prefs.db");
};

TEST_F(SqlitePreferenceStoreTest, OpenInFolderUsesPrefsDbAndCreatesTheFolder) {
    // Neither "user" nor "data" exists yet, so two levels have to be created.
    auto store = SqlitePreferenceStore::openInFolder(folder.file("user/data"));
    EXPECT_EQ(store->path(), folder.file("user/data") + "/prefs.db");
    EXPECT_TRUE(store->isOpen());
    store->setInt("Gold", 250);
    store->save();
    // Read through a second store while the first is still open, so the value must come from the
    // file.
    EXPECT_EQ(SqlitePreferenceStore(store->path()).getInt("Gold"), 250);
}

TEST_F(SqlitePreferenceStoreTest, SaveWritesAtOnceAndUnsavedValuesWaitForTheClose) {
    // Held by pointer so that the test can choose when the store closes. The reference below is
    // unusable once the holder is reset.
    auto holder = std::make_unique<SqlitePreferenceStore>(path);
    SqlitePreferenceStore& store = *holder;
    store.setInt("Gold", 10);
    store.setFloat("volume", 0.25f);
    store.save();
    EXPECT_EQ(store.pendingChanges(), 0u);
    EXPECT_TRUE(fs::exists(path + "-wal"));  // the journal is a write-ahead log
    store.setString("SELECTED_CHAIN", "BTC");
    // Saved as 10 and now set to 11 without a save, so the two stores disagree until the next one.
    store.setInt("Gold", 11);
    {
        // A second reader sees what was saved and nothing of what was only set.
        SqlitePreferenceStore other(path);
        EXPECT_EQ(other.getInt("Gold"), 10);
        EXPECT_EQ(other.getFloat("volume"), 0.25f);
        EXPECT_FALSE(other.hasKey("SELECTED_CHAIN"));
    }
    // Setting the value a key already holds is no change to write.
    store.save();
    // Gold already holds 11 and has been saved, so the count of pending changes stays at 0.
    store.setInt("Gold", 11);
    EXPECT_EQ(store.pendingChanges(), 0u);
    // A clean close folds the log into the file.
    holder.reset();
    EXPECT_FALSE(fs::exists(path + "-wal"));
    EXPECT_EQ(SqlitePreferenceStore(path).getString("SELECTED_CHAIN"), "BTC");
}

TEST_F(SqlitePreferenceStoreTest, TheEngineSavesAtFocusLossAndAtQuit) {
    auto store = std::make_unique<SqlitePreferenceStore>(path);
    {
        // Prefs calls go to this store while the binding lives. It is declared before the engine
        // and the flush, so it is still in place when they are destroyed.
        engine::Prefs::Binding bound(store.get());
        engine::Engine e;
        engine::PrefsFlush flush(e);
        engine::Prefs::setInt("FirstTime", 1);
        e.queueFocus(false);
        // The focus change is only queued until a step delivers it.
        e.step(1.0f / 60);
        // The bound store is still open, so the value got into the file through the focus loss and
        // not through a close.
        EXPECT_EQ(SqlitePreferenceStore(path).getInt("FirstTime"), 1);

        e.queueFocus(true);
        e.step(1.0f / 60);
        // Set after the focus came back, so shutdown is what has to write it.
        engine::Prefs::setString("TIMESTAMP_ID", "1766477700");
        e.shutdown();
        EXPECT_EQ(SqlitePreferenceStore(path).getString("TIMESTAMP_ID"), "1766477700");
    }
}

TEST_F(SqlitePreferenceStoreTest, AKilledProcessLosesOnlyWhatItDidNotSave) {
    // The store is opened inside the child, because an SQLite connection must not be carried
    // across a fork.
    ChildProcess child([&](int fd) {
        SqlitePreferenceStore store(path);
        store.setInt("saved", 1);
        store.setString("savedText", "yes");
        store.save();
        store.setInt("unsaved", 2);
        store.setInt("saved", 3);
        store.deleteKey("savedText");
        // Sent after the unsaved changes, so the parent cannot kill the child before they were
        // made.
        writeNumber(fd, 1);
        // The child must not return: leaving the function would destroy the store, and its close
        // would write the changes meant to be lost.
        for (;;) pause();
    });
    std::int32_t ready = 0;
    ASSERT_TRUE(child.readNumber(ready));
    // This also waits for the child to end, so the file is no longer in use when the parent opens
    // it.
    child.kill();

    SqlitePreferenceStore store(path);
    // The file still holds the saved 1 and not the later 3, and the unsaved delete of savedText
    // left no trace either.
    EXPECT_EQ(store.getInt("saved"), 1);
    EXPECT_EQ(store.getString("savedText"), "yes");
    EXPECT_FALSE(store.hasKey("unsaved"));
    EXPECT_TRUE(brokenFiles(folder.path()).empty());
}

TEST_F(SqlitePreferenceStoreTest, DeleteKeyAndDeleteAllReachTheFile) {
    {
        SqlitePreferenceStore store(path);
        for (int i = 1; i <= 5; ++i) store.setInt("LEVEL" + std::to_string(i), i);
        store.save();
        // LEVEL2 is already a row in the file, so this second save has to delete it there.
        store.deleteKey("LEVEL2");
        store.save();
    }
    {
        SqlitePreferenceStore store(path);
        EXPECT_FALSE(store.hasKey("LEVEL2"));
        EXPECT_EQ(store.getInt("LEVEL5"), 5);
        store.deleteAll();
        // Of the five levels only this one is set again after the delete-all, so it must come back
        // as 100 while LEVEL2 to LEVEL5 stay gone.
        store.setInt("LEVEL1", 100);
        store.save();
    }
    SqlitePreferenceStore store(path);
    EXPECT_EQ(store.getInt("LEVEL1"), 100);
    for (int i = 2; i <= 5; ++i) EXPECT_FALSE(store.hasKey("LEVEL" + std::to_string(i)));
}

// Files the store cannot read, each made by a function of the file's path.
struct BrokenCase {
    const char* name;
    // Builds the damaged file, and a log beside it if the case needs one, at the path it is given.
    std::function<void(const std::string&)> make;
    // Text that must appear in the log on top of the messages common to all cases.
    const char* logFragment;
};

// Does not save: the store's close at the end of the function writes the rows. Each text repeats
// one letter 200 times, so key27 holds "bbb..." as 27 % 26 is 1. With 300 keys that is 60,000
// bytes of text, enough to spread over many database pages.
void makeStoreWithTexts(const std::string& path, int count) {
    SqlitePreferenceStore store(path);
    for (int i = 0; i < count; ++i) store.setString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
}

// The last two cases are valid SQLite files without a prefs table. The first of them keeps
// SQLite's default user_version of 0 and is refused as foreign; the second claims version 1, so it
// is refused only for the missing table.
const BrokenCase kBrokenCases[] = {
    {"NotADatabase",
     [](const std::string& path) {
         std::string bytes;
         // A fixed pattern keeps the failure repeatable. It starts with 0 and 138 (7919 % 251), so
         // it cannot pass for SQLite's file header.
         for (int i = 0; i < 8192; ++i) bytes.push_back(static_cast<char>((i * 7919) % 251));
         writeBytes(path, bytes);
         // A log beside the database lets the test check that the two are moved together.
         writeBytes(path + "-wal", "not a log either");
     },
     "file is not a database"},
    {"NewerSchemaVersion",
     [](const std::string& path) {
         {
             // The inner block closes the store before another connection changes the version.
             SqlitePreferenceStore store(path);
             store.setInt("Gold", 5);
         }
         rawSql(path, "PRAGMA user_version = 2");
     },
     "schema version 2 is newer than ours (1)"},
    {"TornCopy",
     [](const std::string& path) {
         makeStoreWithTexts(path, 300);
         // The start of the file, with SQLite's header, survives the cut, so the file still looks
         // like a database but lacks half its pages.
         fs::resize_file(path, fs::file_size(path) / 2);
     },
     "cannot be read"},
    {"AnotherProgramsDatabase",
     [](const std::string& path) { rawSql(path, "CREATE TABLE scores (x); INSERT INTO scores VALUES (1)"); },
     "not a preference store"},
    {"OurVersionWithoutOurTable",
     [](const std::string& path) { rawSql(path, "CREATE TABLE other (x); PRAGMA user_version = 1"); },
     "no such table: prefs"},
};

// NOLINTNEXTLINE(readability-identifier-naming): named by GoogleTest
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

// Takes the folder, path and log clearing from the plain fixture and adds GetParam() for the case.
class SqliteBrokenFile : public SqlitePreferenceStoreTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(SqliteBrokenFile, IsMovedAsideUnderADatedNameAndTheStoreStartsEmpty) {
    GetParam().make(path);
    // Read before the store opens, since opening is what moves the file away.
    std::string original = readBytes(path);
    bool hadLog = fs::exists(path + "-wal");
    std::string originalLog = hadLog ? readBytes(path + "-wal") : "";
    {
        SqlitePreferenceStore store(path);
        EXPECT_TRUE(store.isOpen());
        // Gold and key0 are keys that two of the cases had stored, so finding either would mean
        // that old data leaked into the new store.
        EXPECT_FALSE(store.hasKey("Gold"));
        EXPECT_FALSE(store.hasKey("key0"));
        // Written when the block closes the store, which shows that the replacement file accepts
        // values.
        store.setInt("Gold", 42);
    }
    EXPECT_TRUE(Log::contains("ERROR preference store \"" + path + "\" cannot be read")) << GetParam().name;
    EXPECT_TRUE(Log::contains(GetParam().logFragment));
    EXPECT_TRUE(Log::contains("starting with an empty store"));

    std::vector<std::string> moved = brokenFiles(folder.path());
    // Fatal, because the lines below index the first name.
    ASSERT_FALSE(moved.empty());
    EXPECT_TRUE(isDatedName(moved[0])) << moved[0];
    // Compared inside EXPECT_TRUE so that a mismatch does not print thousands of binary bytes.
    EXPECT_TRUE(readBytes(folder.file(moved[0])) == original);
    if (hadLog) {
        ASSERT_TRUE(fs::exists(folder.file(moved[0] + "-wal")));
        EXPECT_TRUE(readBytes(folder.file(moved[0] + "-wal")) == originalLog);
    }
    // The fresh file works, and the moved copy stays.
    EXPECT_EQ(SqlitePreferenceStore(path).getInt("Gold"), 42);
    // Opening the fresh file must not move anything again, so the list of moved files is
    // unchanged.
    EXPECT_EQ(brokenFiles(folder.path()), moved);
}

INSTANTIATE_TEST_SUITE_P(Files, SqliteBrokenFile, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SqlitePreferenceStoreTest, TwoBrokenFilesInTheSameSecondAreBothKept) {
    writeBytes(path, std::string(4096, 'x'));
    { SqlitePreferenceStore store(path); }
    // The dated names have a resolution of one second and the two opens follow each other closely,
    // so they can ask for the same name. The second move must not replace the first copy.
    writeBytes(path, std::string(4096, 'y'));
    { SqlitePreferenceStore store(path); }
    std::vector<std::string> moved = brokenFiles(folder.path());
    ASSERT_EQ(moved.size(), 2u);
    std::vector<std::string> contents{readBytes(folder.file(moved[0])), readBytes(folder.file(moved[1]))};
    // Which copy has which name does not matter, so the contents are sorted before they are
    // compared.
    std::sort(contents.begin(), contents.end());
    EXPECT_TRUE(contents[0] == std::string(4096, 'x'));
    EXPECT_TRUE(contents[1] == std::string(4096, 'y'));
}

TEST_F(SqlitePreferenceStoreTest, AFailedSaveChangesNothingAndKeepsItsChangesForTheNextSave) {
    SqlitePreferenceStore store(path);
    store.setInt("kept", 1);
    store.save();
    // The file refuses one row part-way through the transaction, as a full disk would.
    rawSql(path,
           "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'poison' "
           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    // The next save has three changes in one transaction: the delete-all, "a" and "poison". The
    // trigger refuses the last one, so the other two must be undone as well.
    store.deleteAll();
    store.setInt("a", 2);
    store.setInt("poison", 3);
    store.save();
    EXPECT_TRUE(Log::contains("ERROR preferences not saved to \"" + path + "\""));
    EXPECT_TRUE(Log::contains("database or disk is full"));
    // The delete-all counts as one change, and the two sets make it three.
    EXPECT_EQ(store.pendingChanges(), 3u);
    // Reads still give the value set in memory even though it is not in the file.
    EXPECT_EQ(store.getInt("poison"), 3);
    {
        SqlitePreferenceStore other(path);
        EXPECT_EQ(other.getInt("kept"), 1);  // the delete-all was rolled back too
        EXPECT_FALSE(other.hasKey("a"));
    }

    // With the obstacle gone, a plain save must be enough: nothing is set again, so what it writes
    // are the changes kept from the failed one.
    rawSql(path, "DROP TRIGGER refuse");
    store.save();
    EXPECT_EQ(store.pendingChanges(), 0u);
    SqlitePreferenceStore other(path);
    EXPECT_FALSE(other.hasKey("kept"));
    EXPECT_EQ(other.getInt("a"), 2);
    EXPECT_EQ(other.getInt("poison"), 3);
}

TEST_F(SqlitePreferenceStoreTest, AFileOutOfReachIsRetriedAtEverySave) {
    std::string laterFolder = folder.file("later");
    std::string laterPath = laterFolder + "/prefs.db";
    // Unlike openInFolder, this constructor does not create the missing folder, so the store
    // starts without a file but still accepts values.
    SqlitePreferenceStore store(laterPath);
    EXPECT_FALSE(store.isOpen());
    EXPECT_TRUE(Log::contains("ERROR preference store \"" + laterPath + "\" cannot be opened"));
    store.setInt("x", 2);
    // The store does not know this key, yet the delete counts as a change, because a file that
    // turns up later may hold it.
    store.deleteKey("gone");
    EXPECT_EQ(store.getInt("x"), 2);
    store.save();
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(store.pendingChanges(), 2u);

    // The folder appears, with a file of its own: its values come in, ours win.
    fs::create_directories(laterFolder);
    {
        SqlitePreferenceStore earlier(laterPath);
        earlier.setInt("old", 1);
        earlier.setInt("x", 1);
        earlier.setInt("gone", 1);
    }
    // This save opens the file, takes in its rows and applies the two pending changes on top: old
    // stays 1, x goes from 1 to 2 and gone is deleted.
    store.save();
    EXPECT_TRUE(store.isOpen());
    EXPECT_EQ(store.pendingChanges(), 0u);
    EXPECT_EQ(store.getInt("old"), 1);
    SqlitePreferenceStore reopened(laterPath);
    EXPECT_EQ(reopened.getInt("old"), 1);
    EXPECT_EQ(reopened.getInt("x"), 2);
    EXPECT_FALSE(reopened.hasKey("gone"));
}

TEST_F(SqlitePreferenceStoreTest, RowsOfAnUnknownFormAreSkippedAndLeftInTheFile) {
    {
        SqlitePreferenceStore store(path);
        store.setInt("good", 1);
    }
    // One row has text where the valid ones have a number; the other holds 2^32, which does not
    // fit in 32 bits.
    rawSql(path, "INSERT INTO prefs VALUES ('odd', 0, 'not a number'), ('big', 0, 4294967296)");
    {
        SqlitePreferenceStore store(path);
        EXPECT_EQ(store.getInt("good"), 1);
        EXPECT_FALSE(store.hasKey("odd"));
        EXPECT_FALSE(store.hasKey("big"));
        EXPECT_TRUE(Log::contains("2 rows of an unknown form were skipped"));
        // A change after the skipped rows makes the store write to this file, so the test also
        // covers saving beside rows it did not understand.
        store.setInt("good", 2);
    }
    // Single odd rows are no reason to move the whole file aside.
    EXPECT_TRUE(brokenFiles(folder.path()).empty());
    SqlitePreferenceStore store(path);
    EXPECT_EQ(store.getInt("good"), 2);
}

}  // namespace
