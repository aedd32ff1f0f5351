#include <optional>

#include "RecordsFixture.h"
#include "game/records/Coordinator.h"
#include "game/records/Crypto.h"
#include "game/records/DifficultyManager.h"
#include "game/records/PlayerPrefsControll.h"
#include "platform/base/Error.h"
#include "platform/text/Decimal.h"

using engine::Prefs;
using engine::text::Decimal;
using Status = engine::Reachability::Status;

namespace {

Decimal dec(const char* s) { return Decimal::parse(s); }

class Rewards : public RecordsFixture {
  protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        directory.chains = {chain("ETH", 18, 100.0f), chain("LTC", 8, 100.0f), chain("DOGE", 0, 3.0f)};
        Prefs::setString("SELECTED_CHAIN", "LTC");
    }
    // The plain text stored for a symbol, under the key in force.
    std::string storedPlain(const std::string& symbol) {
        return Crypto::decryptData(Prefs::getString(symbol + "_AMOUNT"), CipherKey::inForce());
    }
    Coordinator coordinator;
};

}  // namespace

TEST_F(Rewards, ConnectionIsOnlyTheConnectedStatus) {
    for (Status s : {Status::kCheckPending, Status::kNoNameResolution, Status::kCaptivePortal}) {
        reachability.value = s;
        EXPECT_FALSE(coordinator.hasConnection());
    }
    reachability.value = Status::kConnected;
    EXPECT_TRUE(coordinator.hasConnection());
    engine::Reachability::Binding noChecker(nullptr);  // no checker yet: pending
    EXPECT_FALSE(coordinator.hasConnection());
}

TEST_F(Rewards, NoConnectionNoReward) {
    reachability.value = Status::kCaptivePortal;
    for (int level : {1, 7, 100}) EXPECT_EQ(coordinator.getReward(level), 0.0f);
    Coordinator::creditReward("LTC", coordinator.getReward(3));
    EXPECT_EQ(Coordinator::getCryptoAmount("LTC"), Decimal());
    EXPECT_EQ(storedPlain("LTC"), "0.00000000");
}

TEST_F(Rewards, TheWorkedExample) {
    DifficultyManager::saveDificulty("MEDIUM");
    float reward = DifficultyManager::multiplyIntFactoryByLevelRewarding(coordinator.getReward(3));
    EXPECT_EQ("+" + Coordinator::parseBasedOnDecimals(reward, 8), "+0.00000375");
    Coordinator::creditReward("LTC", reward);
    EXPECT_EQ(storedPlain("LTC"), "0.00000375");
    EXPECT_EQ(Prefs::getString("LTC_AMOUNT"), "/6iNkQMJ1VLMwn8jiOhN6w==");  // the stored bytes of old builds
    EXPECT_EQ(Coordinator::getCryptoAmount("LTC").toString(), "0.00000375");
}

TEST_F(Rewards, LevelTenIsTenTimesLevelOne) {
    for (const char* symbol : {"ETH", "LTC", "DOGE"}) {
        Prefs::setString("SELECTED_CHAIN", symbol);
        float one = coordinator.getReward(1), ten = coordinator.getReward(10);
        EXPECT_NEAR(ten, 10.0f * one, 10.0f * one * 1e-6f) << symbol;
    }
}

TEST_F(Rewards, ZeroDecimalsMeansNoDivisorAndSixPlaces) {
    Prefs::setString("SELECTED_CHAIN", "DOGE");
    EXPECT_EQ(coordinator.getReward(2), 6.0f);
    EXPECT_EQ(Coordinator::parseBasedOnDecimals(0.0f, 0), "0.000000");
    EXPECT_EQ(Coordinator::parseBasedOnDecimals(1.5f, -3), "1.500000");
    Coordinator::setCryptoAmount("DOGE", Decimal());
    EXPECT_EQ(storedPlain("DOGE"), "0.000000");
}

TEST_F(Rewards, ReducingBelowZeroStoresZero) {
    Coordinator::setCryptoAmount("LTC", dec("0.5"));
    EXPECT_EQ(storedPlain("LTC"), "0.50000000");
    Coordinator::reduceAmount("LTC", dec("0.2"));
    EXPECT_EQ(storedPlain("LTC"), "0.30000000");
    Coordinator::reduceAmount("LTC", dec("7"));
    EXPECT_EQ(storedPlain("LTC"), "0.00000000");
    EXPECT_FALSE(Coordinator::getCryptoAmount("LTC").isNegative());
    Coordinator::reduceAmount("ETH", dec("1"));  // nothing stored yet: 0 - 1 floors at 0
    EXPECT_EQ(storedPlain("ETH"), "0.000000000000000000");
}

TEST_F(Rewards, BalanceKeepsEveryDigitThroughManyCredits) {
    Coordinator::setCryptoAmount("LTC", dec("12345.12345678"));
    EXPECT_EQ(Prefs::getString("LTC_AMOUNT"), "JuHgI2KnnPgJVf1aA+Q8pw==");
    float reward = DifficultyManager::multiplyIntFactoryByLevelRewarding(coordinator.getReward(3));
    for (int i = 0; i < 10; ++i) Coordinator::creditReward("LTC", reward);
    EXPECT_EQ(storedPlain("LTC"), "12345.12349428");
    EXPECT_EQ(Coordinator::getCryptoAmount("LTC"), dec("12345.12349428"));
}

// The device's language can differ between two starts (a terminal launch and a menu
// launch of the same desktop). Whatever culture wrote a balance, gold or a credited
// reward, every other culture reads the same amount; only the shown text follows the
// culture of the moment.
TEST_F(Rewards, StoredAmountsMeanTheSameInEveryCulture) {
    struct CultureCase {
        const char* locale;
        const char* shownReward;
    };
    const CultureCase cultures[] = {
        {"en_US", "0.00000375"}, {"de_DE", "0,00000375"}, {"fr_FR", "0,00000375"}, {"C", "0.00000375"}};
    DifficultyManager::saveDificulty("MEDIUM");
    for (const CultureCase& writer : cultures) {
        for (const CultureCase& reader : cultures) {
            const std::string which = std::string(writer.locale) + " then " + reader.locale;
            store.deleteAll();
            Prefs::setString("SELECTED_CHAIN", "LTC");
            engine::text::Culture::setCurrent(writer.locale);
            const float reward = DifficultyManager::multiplyIntFactoryByLevelRewarding(coordinator.getReward(3));
            EXPECT_EQ(Coordinator::parseBasedOnDecimals(reward, 8), writer.shownReward) << which;
            Coordinator::setCryptoAmount("LTC", dec("12.5"));
            Coordinator::creditReward("LTC", reward);
            Coordinator::setCryptoAmount("ETH", dec("1234567.000000000000000001"));
            PlayerPrefsControll::SaveGold(1234);
            EXPECT_EQ(storedPlain("LTC"), "12.50000375") << which;

            engine::text::Culture::setCurrent(reader.locale);
            EXPECT_EQ(Coordinator::getCryptoAmount("LTC"), dec("12.50000375")) << which;
            EXPECT_EQ(Coordinator::getCryptoAmount("ETH"), dec("1234567.000000000000000001")) << which;
            EXPECT_EQ(PlayerPrefsControll::GetGold(), 1234) << which;
            EXPECT_EQ(Coordinator::parseBasedOnDecimals(reward, 8), reader.shownReward) << which;
            Coordinator::creditReward("LTC", reward);
            EXPECT_EQ(storedPlain("LTC"), "12.50000750") << which;
        }
    }
}

// Balances as earlier builds stored them: in the culture of the device at the time,
// without group separators. Each reads back as written under every culture (under
// German a point-written 12.5 used to read as 1250000000, under French not at all).
TEST_F(Rewards, AStoreWrittenByEarlierBuildsReadsAsWrittenInEveryCulture) {
    struct Stored {
        const char* symbol;
        const char* plain;  // as an earlier build wrote it
        const char* amount;
    };
    const Stored olderStore[] = {
        {"LTC", "12.50000000", "12.5"},  // en_US or C
        {"ETH", "12,50000000", "12.5"},  // de_DE or fr_FR
        {"DOGE", "0,000000", "0"},       // a decimal-comma zero of a 0-decimals network
        {"BTC", "7", "7"},
    };
    for (const char* reader : {"en_US", "de_DE", "fr_FR", "C"}) {
        store.deleteAll();
        for (const Stored& s : olderStore) {
            Prefs::setString(std::string(s.symbol) + "_AMOUNT", Crypto::encryptData(s.plain, CipherKey::inForce()));
        }
        // The exact bytes of earlier builds: 0.00000375 written under German and English.
        Prefs::setString("XMR_AMOUNT", "bjBTHLVylLbMwn8jiOhN6w==");
        Prefs::setString("XLM_AMOUNT", "/6iNkQMJ1VLMwn8jiOhN6w==");
        Prefs::setString("Gold", Crypto::encryptData(std::string("42"), CipherKey::inForce()));
        engine::text::Culture::setCurrent(reader);
        for (const Stored& s : olderStore) {
            EXPECT_EQ(Coordinator::getCryptoAmount(s.symbol), dec(s.amount)) << s.plain << " read under " << reader;
        }
        EXPECT_EQ(Coordinator::getCryptoAmount("XMR"), dec("0.00000375")) << reader;
        EXPECT_EQ(Coordinator::getCryptoAmount("XLM"), dec("0.00000375")) << reader;
        EXPECT_EQ(PlayerPrefsControll::GetGold(), 42) << reader;
        // The next write stores the culture-free form.
        Coordinator::reduceAmount("ETH", dec("0.5"));
        EXPECT_EQ(storedPlain("ETH"), "12.000000000000000000") << reader;
    }
}

TEST_F(Rewards, AStoredTextThatDoesNotParseIsAnError) {
    Prefs::setString("LTC_AMOUNT", Crypto::encryptData(std::string("lots"), CipherKey::inForce()));
    EXPECT_THROW(Coordinator::getCryptoAmount("LTC"), engine::Error);
    Prefs::setString("LTC_AMOUNT", "*not base64*");
    EXPECT_THROW(Coordinator::getCryptoAmount("LTC"), engine::Error);
    EXPECT_THROW(Coordinator::creditReward("LTC", 1.0f), engine::Error);
    EXPECT_EQ(Prefs::getString("LTC_AMOUNT"), "*not base64*");  // the credit did not overwrite it
}

TEST_F(Rewards, AnAbsentRecordIsAnErrorNamingTheSymbol) {
    Prefs::setString("SELECTED_CHAIN", "XMR");
    try {
        coordinator.getReward(1);
        ADD_FAILURE() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_NE(std::string(e.what()).find("\"XMR\""), std::string::npos) << e.what();
    }
    try {
        Coordinator::setCryptoAmount("BTC", dec("1"));
        ADD_FAILURE() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_NE(std::string(e.what()).find("\"BTC\""), std::string::npos) << e.what();
    }
    EXPECT_FALSE(Prefs::hasKey("BTC_AMOUNT"));
    ChainDirectory::Binding noList(nullptr);  // no network list at all yet
    Prefs::setString("SELECTED_CHAIN", "LTC");
    EXPECT_THROW(coordinator.getReward(1), engine::Error);
    reachability.value = Status::kCheckPending;
    EXPECT_EQ(coordinator.getReward(1), 0.0f);  // offline needs no record
}

TEST_F(Rewards, ValuesWrittenUnderTheFallbackKeyAreKeptWhenTheBackendKeyArrives) {
    // A first start offline: gold and a balance are written under the fallback key.
    PlayerPrefsControll::SaveGold(5);
    Coordinator::setCryptoAmount("LTC", dec("0.00000375"));
    const std::string oldBalance = Prefs::getString("LTC_AMOUNT");

    CipherKey::Binding key(&backendKey);
    EXPECT_EQ(Coordinator::getCryptoAmount("LTC"), dec("0.00000375"));
    EXPECT_TRUE(engine::Log::contains("\"LTC_AMOUNT\" was under the fallback key"));
    EXPECT_FALSE(engine::Log::contains(backendKey));
    EXPECT_FALSE(engine::Log::contains(CipherKey::fallback()));
    // Stored again under the key in force, the same plain text.
    EXPECT_NE(Prefs::getString("LTC_AMOUNT"), oldBalance);
    EXPECT_EQ(Crypto::decryptData(Prefs::getString("LTC_AMOUNT"), backendKey), "0.00000375");

    EXPECT_EQ(PlayerPrefsControll::GetGold(), 5);
    EXPECT_EQ(Crypto::decryptData(Prefs::getString("Gold"), backendKey), "5");

    // And a credit goes on from the rescued balance.
    Coordinator::creditReward("LTC", 0.00000375f);
    EXPECT_EQ(storedPlain("LTC"), "0.00000750");
}

TEST_F(Rewards, AValueUnderNeitherKeyIsAnErrorAndStaysStored) {
    std::string otherKey = "an older backend key";
    Prefs::setString("LTC_AMOUNT", Crypto::encryptData(std::string("1.5"), otherKey));
    const std::string stored = Prefs::getString("LTC_AMOUNT");
    std::optional<CipherKey::Binding> key(std::in_place, &backendKey);
    EXPECT_THROW(Coordinator::getCryptoAmount("LTC"), engine::Error);
    EXPECT_EQ(Prefs::getString("LTC_AMOUNT"), stored);
    // Under the fallback key itself there is nothing to retry.
    key.reset();
    EXPECT_THROW(Coordinator::getCryptoAmount("LTC"), engine::Error);
}

// After the service rotated its key, every stored value is under a replaced one: it
// is read with the key in force, then the replaced keys newest first, then the
// fallback, and stored again under the key in force, so nothing is lost.
TEST_F(Rewards, ValuesUnderAReplacedKeyAreReadAndStoredAgainUnderTheKeyInForce) {
    std::string oldest = "the first backend key", older = "the second backend key";
    Prefs::setString("LTC_AMOUNT", Crypto::encryptData(std::string("1.5"), oldest));
    Prefs::setString("Gold", Crypto::encryptData(std::string("7"), older));
    const std::vector<std::string> replaced{older, oldest};
    ReplacedCipherKeys::Binding replacedBinding(&replaced);
    CipherKey::Binding key(&backendKey);
    EXPECT_EQ(Coordinator::getCryptoAmount("LTC"), dec("1.5"));
    EXPECT_EQ(Crypto::decryptData(Prefs::getString("LTC_AMOUNT"), backendKey), "1.5");
    EXPECT_EQ(PlayerPrefsControll::GetGold(), 7);
    EXPECT_EQ(Crypto::decryptData(Prefs::getString("Gold"), backendKey), "7");
    EXPECT_TRUE(engine::Log::contains("\"LTC_AMOUNT\" was under a replaced key"));
    for (const std::string& k : {backendKey, older, oldest}) EXPECT_FALSE(engine::Log::contains(k));
    // A withdrawal comes off the rescued balance, once.
    Coordinator::reduceAmount("LTC", dec("0.5"));
    EXPECT_EQ(Coordinator::getCryptoAmount("LTC"), dec("1.0"));
}

TEST_F(Rewards, LevelCompletedKeys) {
    coordinator.updateLevelCompletedPlayerPrefs(12);
    EXPECT_EQ(Prefs::getString("LEVEL_12"), "TERMINADO");
    EXPECT_EQ(Prefs::getString("LEVEL_12-MEDIUM"), "TERMINADO");
    EXPECT_FALSE(Prefs::hasKey("LEVEL12"));
}
