/*
 * Stores preference values encrypted under the key in force and, on reading, moves those still
 * under the fallback key over to it. The caller's accept is part of the test: a wrong key can pass
 * decryption by chance, so a value moves only after accept has taken its text.
 */
#include "game/records/EncryptedPrefs.h"

#include <exception>

#include "game/records/CipherKey.h"
#include "game/records/Crypto.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"

void EncryptedPrefs::write(const std::string& prefKey, const std::string& plain) {
    engine::Prefs::setString(prefKey, Crypto::encryptData(plain, CipherKey::inForce()));
}

void EncryptedPrefs::read(const std::string& prefKey, const std::function<void(const std::string& plain)>& accept) {
    const std::string stored = engine::Prefs::getString(prefKey);
    // Fetched once, so the value is stored again under the same key that was tried first.
    const std::string key = CipherKey::inForce();
    std::exception_ptr first;
    // accept can run a second time after throwing, so it must leave behind nothing that the second
    // call does not overwrite.
    try {
        accept(Crypto::decryptData(stored, key));
        return;
    } catch (const std::exception&) {
        first = std::current_exception();
    }
    const std::string fallback = CipherKey::fallback();
    // With equal keys a second try would only repeat the first failure.
    if (fallback == key) std::rethrow_exception(first);
    std::string plain;
    try {
        plain = Crypto::decryptData(stored, fallback);
        accept(plain);
    } catch (const std::exception&) {
        std::rethrow_exception(first);  // the error under the key in force is the one that explains
    }
    engine::Prefs::setString(prefKey, Crypto::encryptData(plain, key));
    // Neither key goes to the log: only which value moved.
    engine::Log::info("Stored value \"" + prefKey +
                      "\" was under the fallback key; read with it and stored again under the key in force");
}
