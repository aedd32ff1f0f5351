/*
 * Takes the stored player progress through PlayerPrefsControll and DifficultyManager, then reads
 * the raw Prefs entries to pin key names and formats. A test starts from the fixture's empty
 * in-memory store, whose saveCount tells which writes were flushed. Gold is stored encrypted under
 * CipherKey::inForce(), which is the fallback key until a test binds backendKey; scores, levels
 * and stars are plain integers. The wipe test runs its component in an Engine.
 */
#include "RecordsFixture.h"
#include "game/records/Crypto.h"
#include "game/records/DifficultyManager.h"
#include "game/records/PlayerPrefsControll.h"
#include "game/records/PrefKeys.h"
#include "game/records/RefreshPlayerPrefs.h"
#include "platform/base/Error.h"
#include "platform/core/Engine.h"

using engine::Prefs;

using PlayerRecords = RecordsFixture;

TEST_F(PlayerRecords, FreshStore) {
    EXPECT_EQ(PlayerPrefsControll::GetGold(), 0);
    EXPECT_EQ(PlayerPrefsControll::GetBest(), 0);
    EXPECT_EQ(PlayerPrefsControll::GetHigh(3), 0);
    EXPECT_EQ(DifficultyManager::getDificulty(), "MEDIUM");
    // Level 0 counts as done with nothing stored, which leaves level 1 open on a fresh store while
    // level 2 stays closed.
    EXPECT_TRUE(PlayerPrefsControll::LevelSuccess(0));
    EXPECT_FALSE(PlayerPrefsControll::LevelSuccess(1));
}

TEST_F(PlayerRecords, GoldIsStoredAsTheFormatSaysAndFlushed) {
    PlayerPrefsControll::SaveGold(5);
    // The bytes an earlier build wrote for 5 gold under the fallback key.
    EXPECT_EQ(Prefs::getString("Gold"), "47LQxl1zugY=");
    EXPECT_EQ(store.saveCount(), 1);
    EXPECT_EQ(PlayerPrefsControll::GetGold(), 5);

    // The binding puts backendKey in force until the end of the test. The entry written under the
    // fallback key is overwritten before it is read again, so the two keys never meet.
    CipherKey::Binding key(&backendKey);
    PlayerPrefsControll::SaveGold(-1234);
    EXPECT_EQ(Crypto::decryptData(Prefs::getString("Gold"), backendKey), "-1234");
    EXPECT_EQ(PlayerPrefsControll::GetGold(), -1234);
}

TEST_F(PlayerRecords, GoldThatIsNotAnIntegerIsAnError) {
    for (const char* plain : {"", "5.0", "abc", "99999999999", "+-1", "1 2"}) {
        // Encrypting under the key in force lets decryption succeed, so the error comes from
        // parsing the number: empty text is not 0, and 99999999999 is above 2147483647, the
        // largest 32-bit int.
        Prefs::setString("Gold", Crypto::encryptData(std::string(plain), CipherKey::inForce()));
        EXPECT_THROW(PlayerPrefsControll::GetGold(), engine::Error) << plain;
    }
    // Spaces around the number and a single plus sign are accepted, unlike the inner space and the
    // double sign above.
    Prefs::setString("Gold", Crypto::encryptData(std::string(" +42 "), CipherKey::inForce()));
    EXPECT_EQ(PlayerPrefsControll::GetGold(), 42);
    Prefs::setString("Gold", "edited by hand!");
    EXPECT_THROW(PlayerPrefsControll::GetGold(), engine::Error);
    EXPECT_EQ(Prefs::getString("Gold"), "edited by hand!");  // nothing stored is lost
}

TEST_F(PlayerRecords, HighScoresOnlyGrow) {
    PlayerPrefsControll::SaveHigh(3, 800);
    PlayerPrefsControll::SaveHigh(3, 500);
    EXPECT_EQ(PlayerPrefsControll::GetHigh(3), 800);
    PlayerPrefsControll::SaveHigh(3, 800);
    EXPECT_EQ(PlayerPrefsControll::GetHigh(3), 800);
    // Three calls gave three flushes though only the first raised the score; SetBest and SaveStars
    // skip the flush when nothing grows.
    EXPECT_EQ(store.saveCount(), 3);  // flushed every time
    PlayerPrefsControll::SaveHigh(3, 801);
    EXPECT_EQ(PlayerPrefsControll::GetHigh(3), 801);
    EXPECT_EQ(Prefs::getInt("HIGH3"), 801);
    EXPECT_EQ(PlayerPrefsControll::GetHigh(4), 0);
}

TEST_F(PlayerRecords, BestLevelOnlyGrows) {
    PlayerPrefsControll::SetBest(7);
    int saves = store.saveCount();
    PlayerPrefsControll::SetBest(4);
    EXPECT_EQ(PlayerPrefsControll::GetBest(), 7);
    EXPECT_EQ(store.saveCount(), saves);
    PlayerPrefsControll::SetBest(8);
    EXPECT_EQ(Prefs::getInt("BEST"), 8);
}

TEST_F(PlayerRecords, OnlyTheKeyOfTheLevelBeforeCounts) {
    // The presence of the key decides, not its value: a stored 0 still counts as success.
    Prefs::setInt("LEVEL5", 0);
    EXPECT_TRUE(PlayerPrefsControll::LevelSuccess(5));  // opens level 6
    PlayerPrefsControll::SaveLevel(12);
    EXPECT_EQ(Prefs::getInt("LEVEL12"), 12);
    PlayerPrefsControll::SaveLevel(0);
    EXPECT_TRUE(Prefs::hasKey("LEVEL0"));
    PlayerPrefsControll::SaveLevel(-2);
    EXPECT_TRUE(PlayerPrefsControll::LevelSuccess(-2));
}

TEST_F(PlayerRecords, TheFirstIsSetOnce) {
    PlayerPrefsControll::TheFirst();
    EXPECT_EQ(Prefs::getInt("THE_FIRST"), 1);
    // A value other than 1 shows whether the second call writes: 9 survives, so an existing entry
    // is left alone. Neither call flushes.
    Prefs::setInt("THE_FIRST", 9);
    PlayerPrefsControll::TheFirst();
    EXPECT_EQ(Prefs::getInt("THE_FIRST"), 9);
    EXPECT_EQ(store.saveCount(), 0);
}

TEST_F(PlayerRecords, DifficultyFactors) {
    struct Case {
        const char* stored;
        float expected;
    };
    // Names match exactly, case included, and anything else counts as medium. For an input of 2
    // the factors are 1.5 for HARD, 1 for EASY and 1.25 for MEDIUM, all exact in a float, so plain
    // equality is enough.
    const Case cases[] = {{"HARD", 3.0f}, {"EASY", 2.0f}, {"MEDIUM", 2.5f},   {"hard", 2.5f},
                          {"Easy", 2.5f}, {"", 2.5f},     {"NIGHTMARE", 2.5f}};
    for (const auto& c : cases) {
        DifficultyManager::saveDificulty(c.stored);
        EXPECT_EQ(DifficultyManager::multiplyIntFactoryByLevelRewarding(2.0f), c.expected) << c.stored;
    }
    DifficultyManager::saveDificulty("hard");
    EXPECT_EQ(DifficultyManager::getDificulty(), "hard");  // stored as given
    DifficultyManager::saveDificulty("");
    EXPECT_EQ(DifficultyManager::getDificulty(), "MEDIUM");
}

TEST_F(PlayerRecords, TheWipeRunsOnceAndNeverAgain) {
    Prefs::setString("Gold", "left over");
    Prefs::setInt("HIGH1", 10);
    engine::Engine e;
    e.createObject("wipe").addComponent<RefreshPlayerPrefs>();
    e.step(1.0f / 60);
    EXPECT_FALSE(Prefs::hasKey("Gold"));
    EXPECT_FALSE(Prefs::hasKey("HIGH1"));
    // The marker is named after the product and has to be there once the wipe is over, or the next
    // start would wipe again.
    EXPECT_EQ(Prefs::getInt(PrefKeys::restarted(e.application().productName())), 1);
    EXPECT_EQ(Prefs::getInt("MusicPlayer"), 1);
    EXPECT_EQ(Prefs::getInt("SoundPlayer"), 1);

    // Later starts: the player turned music off and earned records; nothing is wiped.
    Prefs::setInt("MusicPlayer", 0);
    // With the entry gone, a later start that wrote the sound default again would be noticed.
    Prefs::deleteKey("SoundPlayer");
    PlayerPrefsControll::SaveHigh(1, 55);
    for (int start = 0; start < 2; ++start) {
        e.createObject("wipe again").addComponent<RefreshPlayerPrefs>();
        e.step(1.0f / 60);
    }
    EXPECT_EQ(PlayerPrefsControll::GetHigh(1), 55);
    EXPECT_EQ(Prefs::getInt("MusicPlayer"), 0);
    EXPECT_FALSE(Prefs::hasKey("SoundPlayer"));
}

TEST_F(PlayerRecords, StarsOnlyGrowAndAreFlushedOnlyWhenTheyDo) {
    EXPECT_EQ(PlayerPrefsControll::GetStars(4), 0);
    PlayerPrefsControll::SaveStars(4, 2);
    EXPECT_EQ(Prefs::getInt("STARS4"), 2);
    // Taken after the first save, so the lower and the equal count that follow must add no flush.
    const int saves = store.saveCount();
    PlayerPrefsControll::SaveStars(4, 1);
    PlayerPrefsControll::SaveStars(4, 2);
    EXPECT_EQ(PlayerPrefsControll::GetStars(4), 2);
    EXPECT_EQ(store.saveCount(), saves) << "nothing new to write";
    PlayerPrefsControll::SaveStars(4, 3);
    EXPECT_EQ(PlayerPrefsControll::GetStars(4), 3);
    EXPECT_EQ(PlayerPrefsControll::GetStars(5), 0);
}

// GetGold reads a missing entry as 0, but AddGold begins from the starting gold of 5: 5 + 20 = 25,
// then 25 + 30 = 55.
TEST_F(PlayerRecords, EarnedGoldAddsToTheStoredOrTheStartingGoldAndNeverReplacesAnUnreadableCount) {
    // Earned before the first stats reply stored the starting gold: it comes on top.
    EXPECT_EQ(PlayerPrefsControll::AddGold(20), 25);
    EXPECT_EQ(PlayerPrefsControll::GetGold(), 25);
    EXPECT_EQ(PlayerPrefsControll::AddGold(30), 55);

    Prefs::setString("Gold", "not a cipher text");
    // The old count has to be read before anything is written; the throw therefore leaves the
    // entry untouched.
    EXPECT_THROW(PlayerPrefsControll::AddGold(10), engine::Error);
    EXPECT_EQ(Prefs::getString("Gold"), "not a cipher text");
}
