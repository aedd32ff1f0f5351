/*
 * Hands out one stored hex text, creating it on the first call. Whether the preference key exists
 * decides between reading and creating, so a failed read ends in an error and never falls through
 * to the creation below.
 */
#include "game/records/InstallationSecret.h"

#include <exception>

#include "game/records/EncryptedPrefs.h"
#include "game/records/PrefKeys.h"
#include "platform/base/Error.h"
#include "platform/core/Log.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/store/Prefs.h"

namespace {

bool wellFormed(const std::string& s) {
    if (s.size() != 64) return false;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

std::string InstallationSecret::get() {
    if (engine::Prefs::hasKey(PrefKeys::kInstallSecret)) {
        std::string secret;
        try {
            EncryptedPrefs::read(PrefKeys::kInstallSecret, [&secret](const std::string& plain) {
                // Throwing here makes EncryptedPrefs::read try the older keys, so a wrong key
                // whose padding happens to pass is not accepted.
                if (!wellFormed(plain)) throw engine::Error("not a secret");
                secret = plain;
            });
            return secret;
        } catch (const std::exception&) {
            // Never the value itself: it is the one thing that proves this device.
            throw engine::Error("the installation secret cannot be read under the key in force; it stays stored");
        }
    }
    std::string secret = engine::crypto::SecureRandom::hex(32);
    EncryptedPrefs::write(PrefKeys::kInstallSecret, secret);
    // The write above does not flush, so this comes before the secret is handed out.
    engine::Prefs::save();
    return secret;
}
