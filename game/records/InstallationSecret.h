// The installation's secret: made once from the secure random source, kept
// encrypted in the store, and sent with every request that names this
// installation's identifier, so the service can tell this device from anyone
// who merely knows the identifier. The withdrawal requests and the leaderboard's
// sign-in use the same one.
#pragma once

#include <string>

#include "platform/net/HttpClient.h"

class InstallationSecret {
  public:
    // The HTTP header that carries it.
    static constexpr const char* kHeader = "X-Fizzmarrow-Secret";

    // The secret (64 lower-case hex digits), made and stored (flushed) on first use.
    // A stored value that cannot be read is replaced by a new one and logged; the
    // operator can release the old binding on the service.
    static std::string get();
    // The header that carries it, for a request that names this installation.
    static engine::HttpHeaders header() { return {{kHeader, get()}}; }
};
