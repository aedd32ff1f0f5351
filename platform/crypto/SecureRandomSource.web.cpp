// The bytes themselves in a browser: crypto.getRandomValues, which takes at most
// 65536 bytes a call.
#include <emscripten.h>

#include <algorithm>

#include "platform/base/Error.h"
#include "platform/crypto/SecureRandom.h"

namespace {
// clang-format off
EM_JS(int, fz_random_fill, (unsigned char* out, int n), {
    try {
        crypto.getRandomValues(HEAPU8.subarray(out, out + n));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on
}  // namespace

namespace engine::crypto {

std::string SecureRandom::bytes(std::size_t n) {
    std::string out(n, '\0');
    constexpr std::size_t kMostACall = 65536;
    for (std::size_t at = 0; at < n; at += kMostACall) {
        const auto chunk = static_cast<int>(std::min(kMostACall, n - at));
        if (fz_random_fill(reinterpret_cast<unsigned char*>(out.data() + at), chunk) != 1) {
            throw Error("the secure random source failed");
        }
    }
    return out;
}

}  // namespace engine::crypto
