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
    // A stored secret is never replaced: the service knows this installation by it,
    // and a new one would be refused everywhere until the operator released the old.
    // One that cannot be read now (the key it was stored under is not in force yet)
    // is an engine::Error, and stays stored for when that key arrives.
    static std::string get();
    // The header that carries it, for a request that names this installation.
    static engine::HttpHeaders header() { return {{kHeader, get()}}; }
};
