// Stored texts come from a file anyone can edit: decryption must fail cleanly on
// anything. Input: one byte of key length, the key, then the stored text.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "game/records/Crypto.h"
#include "platform/base/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t keyLength = data[0] % 32;
    if (keyLength + 1 > size) keyLength = size - 1;
    std::string key(reinterpret_cast<const char*>(data + 1), keyLength);
    std::string text(reinterpret_cast<const char*>(data + 1 + keyLength), size - 1 - keyLength);

    try {
        std::string plain = Crypto::decryptData(text, key);
        if (!engine::text::Utf8::isValid(plain)) __builtin_trap();
    } catch (const std::exception&) {
    }

    // The same bytes as a plain text must come back as written (after UTF-8 repair).
    std::string expected = engine::text::Utf8::sanitize(text);
    std::string stored = Crypto::encryptData(text, key);
    if (stored.size() != 4 * ((8 * (expected.size() / 8 + 1) + 2) / 3)) __builtin_trap();
    if (Crypto::decryptData(stored, key) != expected) __builtin_trap();
    return 0;
}
