/*
 * Encrypts and decrypts whole strings with OpenSSL's two-key Triple DES. Both directions go
 * through one routine that sets up a context, feeds it the input and finishes the padding,
 * differing only in a flag. Decryption first checks the byte count, so a wrong length gets its own
 * message instead of a padding error.
 */
#include "platform/crypto/TripleDes.h"

#include <openssl/evp.h>

#include <limits>
#include <memory>

#include "platform/base/Error.h"

namespace engine::crypto {

namespace {

constexpr std::size_t kBlock = 8;

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

// Fetched once: an implicit fetch on every init would cost more than the cipher.
const EVP_CIPHER* algorithm() {
    // A failed fetch is remembered too: later calls throw again without another try.
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "DES-EDE-ECB", nullptr);
    if (cipher == nullptr) throw Error("Triple DES (DES-EDE-ECB) is not available in the crypto library");
    return cipher;
}

// One pass through a fresh context, released on every path by the unique_ptr.
std::string run(const TripleDes::Key& key, std::string_view input, bool encrypting) {
    // OpenSSL takes and reports lengths as int; the spare block leaves room for the padding.
    if (input.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) - kBlock) {
        throw Error("Triple DES: text too long");
    }
    Context ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw Error("Triple DES: out of memory");
    if (EVP_CipherInit_ex2(ctx.get(), algorithm(), key.data(), nullptr, encrypting ? 1 : 0, nullptr) != 1) {
        throw Error("Triple DES: cannot set up the cipher");
    }
    // PKCS#7 padding is the context's default; setting it again costs a parameter lookup.
    std::string out(input.size() + kBlock, '\0');
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    // Empty input skips this step, yet encrypting it still yields 8 bytes, as the final step
    // writes a full block of padding.
    if (!input.empty() &&
        EVP_CipherUpdate(ctx.get(), dst, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1) {
        throw Error("Triple DES: cipher step failed");
    }
    int last = 0;
    // The last block comes out here, after what the update wrote. Encrypting 8 bytes writes 8
    // there and 8 here; 5 bytes write 0 and then 8. When decrypting, this is where the padding is
    // checked and removed.
    if (EVP_CipherFinal_ex(ctx.get(), dst + written, &last) != 1) {
        throw Error(encrypting ? "Triple DES: cannot finish the cipher"
                               : "Triple DES: bad padding (wrong key or damaged text)");
    }
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
    return out;
}

}  // namespace

std::string TripleDes::encrypt(const Key& key, std::string_view plain) { return run(key, plain, true); }

std::string TripleDes::decrypt(const Key& key, std::string_view cipher) {
    if (cipher.empty() || cipher.size() % kBlock != 0) {
        throw Error("Triple DES: " + std::to_string(cipher.size()) + " cipher bytes are not a positive multiple of 8");
    }
    return run(key, cipher, false);
}

}  // namespace engine::crypto
