#include "platform/crypto/ValueCipher.h"

#include "platform/base/Error.h"
#include "platform/base/Utf8.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Md5.h"
#include "platform/crypto/TripleDes.h"

namespace engine::crypto {

namespace {

void requirePresent(const std::optional<std::string>& text, const std::optional<std::string>& key) {
    if (!text) throw Error("cipher: no text given");
    if (!key) throw Error("cipher: no key given");
}

// The key is derived again on every call on purpose: the key in force changes while
// the game runs and a stale cache would write values under the old one.
TripleDes::Key deriveKey(const std::string& key) {
    return text::Utf8::isValid(key) ? Md5::digest(key) : Md5::digest(text::Utf8::sanitize(key));
}

}  // namespace

std::string ValueCipher::encrypt(const std::optional<std::string>& text, const std::optional<std::string>& key) {
    requirePresent(text, key);
    const TripleDes::Key k = deriveKey(*key);
    return Base64::encode(text::Utf8::isValid(*text) ? TripleDes::encrypt(k, *text)
                                                     : TripleDes::encrypt(k, text::Utf8::sanitize(*text)));
}

std::string ValueCipher::decrypt(const std::optional<std::string>& text, const std::optional<std::string>& key) {
    requirePresent(text, key);
    std::string cipher = Base64::decode(*text);  // before any cipher work, as bad input is the cheap case
    std::string plain = TripleDes::decrypt(deriveKey(*key), cipher);
    return text::Utf8::isValid(plain) ? plain : text::Utf8::sanitize(plain);
}

}  // namespace engine::crypto
