#include "platform/crypto/Md5.h"

#include <openssl/evp.h>

#include "platform/base/Error.h"

namespace engine::crypto {

namespace {

// Fetching the algorithm is the slow part of an OpenSSL 3 call, so it is done once
// for the process; the digest itself is computed afresh on every call.
const EVP_MD* md5Algorithm() {
    static EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    if (md == nullptr) throw Error("MD5 is not available in the crypto library");
    return md;
}

}  // namespace

Md5::Digest Md5::digest(std::string_view bytes) {
    Digest out{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &size, md5Algorithm(), nullptr) != 1 || size != out.size()) {
        throw Error("MD5 digest failed");
    }
    return out;
}

}  // namespace engine::crypto
