/*
 * Reads the installation secret over the fixture's in-memory store and expects the same 64
 * characters on each read. Neither the stored preference nor, once a bad value has been replaced,
 * the log may contain them. A separate test draws repeatedly from the random source.
 */
#include <set>

#include "RecordsFixture.h"
#include "game/records/InstallationSecret.h"
#include "game/records/PrefKeys.h"
#include "platform/crypto/SecureRandom.h"

using Secret = RecordsFixture;

TEST_F(Secret, MadeOnceKeptEncryptedAndStable) {
    const std::string first = InstallationSecret::get();
    ASSERT_EQ(first.size(), 64u);
    EXPECT_EQ(InstallationSecret::get(), first);
    const std::string stored = engine::Prefs::getString(PrefKeys::kInstallSecret);
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find(first), std::string::npos);
}

TEST_F(Secret, AnUnreadableStoredValueIsReplacedAndNeverLogged) {
    engine::Prefs::setString(PrefKeys::kInstallSecret, "not base64 at all");
    const std::string secret = InstallationSecret::get();
    EXPECT_EQ(secret.size(), 64u);
    EXPECT_EQ(InstallationSecret::get(), secret);
    for (const auto& line : engine::Log::lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST(SecureRandom, DigitsAndHexHaveTheirShapeAndDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string d = engine::crypto::SecureRandom::digits(6);
        ASSERT_EQ(d.size(), 6u);
        for (char c : d) ASSERT_TRUE(c >= '0' && c <= '9');
        seen.insert(engine::crypto::SecureRandom::hex(16));
    }
    // The set drops duplicates, so 20 entries after 20 draws mean no two hex strings were equal;
    // one repeat would leave 19.
    EXPECT_EQ(seen.size(), 20u);
}
