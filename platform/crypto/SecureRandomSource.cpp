// The bytes themselves: OpenSSL's generator, seeded by the system
// (SecureRandomSource.web.cpp is the browser's).
#include <openssl/rand.h>

#include "platform/base/Error.h"
#include "platform/crypto/SecureRandom.h"

namespace engine::crypto {

std::string SecureRandom::bytes(std::size_t n) {
    std::string out(n, '\0');
    if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) {
        throw Error("the secure random source failed");
    }
    return out;
}

}  // namespace engine::crypto
