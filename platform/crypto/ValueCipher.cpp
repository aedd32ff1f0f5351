#include "platform/crypto/ValueCipher.h"

#include "platform/core/Error.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Md5.h"
#include "platform/crypto/TripleDes.h"
#include "platform/text/Utf8.h"

namespace engine::crypto {

namespace {

void requirePresent(const std::optional<std::string>& text, const std::optional<std::string>& key) {
    if (!text) throw Error("cipher: no text given");
    if (!key) throw Error("cipher: no key given");
}

// The key is derived again on every call on purpose: the key in force changes while
// the game runs and a stale cache would write values under the old one.
TripleDes::Key deriveKey(const std::string& key) { return Md5::digest(text::Utf8::sanitize(key)); }

}  // namespace

std::string ValueCipher::encrypt(const std::optional<std::string>& text, const std::optional<std::string>& key) {
    requirePresent(text, key);
    return Base64::encode(TripleDes::encrypt(deriveKey(*key), text::Utf8::sanitize(*text)));
}

std::string ValueCipher::decrypt(const std::optional<std::string>& text, const std::optional<std::string>& key) {
    requirePresent(text, key);
    std::string cipher = Base64::decode(*text);  // before any cipher work, as bad input is the cheap case
    return text::Utf8::sanitize(TripleDes::decrypt(deriveKey(*key), cipher));
}

}  // namespace engine::crypto
