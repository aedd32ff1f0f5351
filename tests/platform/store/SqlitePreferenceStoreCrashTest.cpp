// A process that sets and saves in a loop is killed with SIGKILL at random moments.
// Each save is one round: every key gets the round's number, some rounds start with
// a delete-all and a key comes and goes with the round's parity. Whatever the moment
// of the kill, a reopen must find exactly one whole round, no older than the last
// round the child reported as saved, and never a file taken for broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "TempFolder.h"
#include "platform/core/Log.h"
#include "platform/store/SqlitePreferenceStore.h"

namespace {

using engine::SqlitePreferenceStore;

constexpr int kKills = 25;
constexpr int kKeys = 8;

std::string key(int i) { return "LEVEL" + std::to_string(i); }
float half(std::int32_t round) { return static_cast<float>(round) * 0.5f; }
std::string text(std::int32_t round) { return "round " + std::to_string(round) + std::string(64, '.'); }

[[noreturn]] void saveRoundsForever(const std::string& path, int fd) {
    SqlitePreferenceStore store(path);
    std::int32_t round = store.getInt("round");
    for (;;) {
        ++round;
        if (round % 3 == 0) store.deleteAll();
        for (int i = 0; i < kKeys; ++i) store.setInt(key(i), round);
        store.setFloat("half", half(round));
        store.setString("text", text(round));
        if (round % 2 == 1) {
            store.setInt("odd", round);
        } else {
            store.deleteKey("odd");
        }
        store.setInt("round", round);
        store.save();
        if (store.pendingChanges() != 0) _exit(3);  // a failed save: the parent sees no progress
        writeNumber(fd, round);
    }
}

TEST(SqlitePreferenceStoreCrash, EveryReopenFindsOneWholeSavedRound) {
    TempFolder folder;
    const std::string path = folder.file("prefs.db");
    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicros(0, 30000);

    std::int32_t lastSeen = 0;
    int killsWithProgress = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        std::int32_t reported = lastSeen;
        {
            ChildProcess child([&](int fd) { saveRoundsForever(path, fd); });
            // The kill must land among saves, not before the child has opened the
            // store: on a loaded machine a fork alone can take longer than the delay.
            std::int32_t first = 0;
            if (child.readNumber(first)) reported = std::max(reported, first);
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
            child.kill();
            std::int32_t n = 0;
            while (child.readNumber(n)) reported = std::max(reported, n);
        }
        if (reported > lastSeen) ++killsWithProgress;

        engine::Log::clear();
        SqlitePreferenceStore store(path);
        ASSERT_TRUE(store.isOpen());
        std::int32_t round = store.getInt("round");
        // The round being saved at the kill may or may not have made it; nothing older.
        ASSERT_GE(round, reported);
        ASSERT_LE(round, reported + 1);
        if (round > 0) {
            for (int i = 0; i < kKeys; ++i) ASSERT_EQ(store.getInt(key(i)), round) << key(i);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(store.getFloat("half")), std::bit_cast<std::uint32_t>(half(round)));
            ASSERT_EQ(store.getString("text"), text(round));
            ASSERT_EQ(store.hasKey("odd"), round % 2 == 1);
        }
        ASSERT_FALSE(engine::Log::contains("moved aside"));
        lastSeen = round;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().filename().string().find("broken"), std::string::npos) << entry.path();
    }
    RecordProperty("rounds", lastSeen);
    RecordProperty("killsWithProgress", killsWithProgress);
    // Most kills must land while rounds are being saved, or the test shows nothing.
    EXPECT_GE(killsWithProgress, kKills / 2);
}

}  // namespace
