#include "platform/crypto/SecureRandom.h"

#include "platform/base/Error.h"

namespace engine::crypto {

std::string SecureRandom::hex(std::size_t n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string raw = bytes(n);
    std::string out;
    out.reserve(2 * n);
    for (unsigned char c : raw) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0x0f];
    }
    return out;
}

std::string SecureRandom::digits(std::size_t n) {
    std::string out;
    out.reserve(n);
    // Rejected bytes leave a shortfall, so further rounds draw more; the 4 extra bytes make a
    // second round rare. Byte 249 gives '9', while 250 is dropped.
    while (out.size() < n) {
        // 250 is the largest multiple of 10 below 256: rejecting the rest keeps
        // every digit equally likely.
        for (unsigned char c : bytes(n - out.size() + 4)) {
            if (c < 250 && out.size() < n) out += static_cast<char>('0' + c % 10);
        }
    }
    return out;
}

}  // namespace engine::crypto
