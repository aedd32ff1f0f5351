#include "game/records/EncryptedPrefs.h"

#include <exception>
#include <vector>

#include "game/records/CipherKey.h"
#include "game/records/Crypto.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"

void EncryptedPrefs::write(const std::string& prefKey, const std::string& plain) {
    engine::Prefs::setString(prefKey, Crypto::encryptData(plain, CipherKey::inForce()));
}

void EncryptedPrefs::read(const std::string& prefKey, const std::function<void(const std::string& plain)>& accept) {
    const std::string stored = engine::Prefs::getString(prefKey);
    const std::string key = CipherKey::inForce();
    std::exception_ptr first;
    try {
        accept(Crypto::decryptData(stored, key));
        return;
    } catch (const std::exception&) {
        first = std::current_exception();
    }
    // Then the keys rotations replaced, newest first, and the fallback key last.
    std::vector<std::string> older = ReplacedCipherKeys::all();
    older.push_back(CipherKey::fallback());
    for (std::size_t i = 0; i < older.size(); ++i) {
        const std::string& other = older[i];
        if (other == key) continue;
        std::string plain;
        try {
            plain = Crypto::decryptData(stored, other);
            accept(plain);
        } catch (const std::exception&) {
            continue;
        }
        engine::Prefs::setString(prefKey, Crypto::encryptData(plain, key));
        // No key goes to the log: only which value moved.
        engine::Log::info("Stored value \"" + prefKey + "\" was under " +
                          (i + 1 == older.size() ? std::string("the fallback key") : "a replaced key") +
                          "; read with it and stored again under the key in force");
        return;
    }
    std::rethrow_exception(first);  // the error under the key in force is the one that explains
}
