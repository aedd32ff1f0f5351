#include <optional>
#include <set>

#include "RecordsFixture.h"
#include "game/records/CipherKey.h"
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

// The service knows the installation by its secret: one stored is never replaced,
// whether it cannot be read yet (the key it was stored under has not arrived) or at all.
TEST_F(Secret, AStoredSecretIsNeverReplaced) {
    std::string key = backendKey;
    std::optional<CipherKey::Binding> binding(std::in_place, &key);
    const std::string secret = InstallationSecret::get();
    const std::string stored = engine::Prefs::getString(PrefKeys::kInstallSecret);
    binding.reset();  // a start without the service: the fallback key in force
    EXPECT_THROW(InstallationSecret::get(), engine::Error);
    EXPECT_THROW(InstallationSecret::header(), engine::Error);
    EXPECT_EQ(engine::Prefs::getString(PrefKeys::kInstallSecret), stored);
    binding.emplace(&key);  // the key arrives
    EXPECT_EQ(InstallationSecret::get(), secret);
    for (const auto& line : engine::Log::lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;

    engine::Prefs::setString(PrefKeys::kInstallSecret, "not base64 at all");
    EXPECT_THROW(InstallationSecret::get(), engine::Error);
    EXPECT_EQ(engine::Prefs::getString(PrefKeys::kInstallSecret), "not base64 at all");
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
