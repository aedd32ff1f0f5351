/*
 * Forwards both calls unchanged to the engine's ValueCipher; the optionals let a missing text or
 * key arrive there as missing, distinct from an empty one.
 */
#include "game/records/Crypto.h"

#include "platform/crypto/ValueCipher.h"

std::string Crypto::encryptData(const std::optional<std::string>& text, const std::optional<std::string>& key) {
    return engine::crypto::ValueCipher::encrypt(text, key);
}

std::string Crypto::decryptData(const std::optional<std::string>& text, const std::optional<std::string>& key) {
    return engine::crypto::ValueCipher::decrypt(text, key);
}
