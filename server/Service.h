// The endpoints the game and the web withdrawal page speak, over one Storage.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "BuildSettings.h"  // generated
#include "server/HttpServer.h"
#include "server/LeaderboardRoutes.h"
#include "server/MissLimiter.h"
#include "server/Storage.h"

namespace server {

struct ServiceOptions {
    // The key the game falls back to; balances it wrote before it ever got the
    // service's key are encrypted with it. Its default is the game's own.
    std::string fallbackKey = engine::build::kFallbackKey;
    // A key given by the operator instead of the one generated on the first start.
    std::optional<std::string> dynamicKey;
    int repeatWindowSeconds = 60;
    // A web withdrawal link is good for this long after the game asked for it.
    int frameworkLifetimeSeconds = 3600;
    // The network list and the figures of /stats are read from the store at most this often.
    int networkCacheMillis = 1000;
    // Lookups of a player's records or of a withdrawal link that find nothing, per client
    // address and minute; 0: no limit.
    int lookupMissesPerMinute = 30;
    LeaderboardOptions leaderboards;
};

// The header in which the game sends its installation secret (64 hex digits).
inline constexpr const char* kInstallationSecretHeader = "X-Fizzmarrow-Secret";

// What the game reads from the balance snapshot: SYMBOL + "_AMOUNT", at the top level (the
// form's snapshot) or under "DynamicProperties" (the web framework's), decrypted with the
// first key that opens it. Nothing when the member is missing or unreadable.
std::optional<std::string> snapshotBalance(const std::string& snapshotJson, const std::string& symbol,
                                           const std::string& key, const std::string& fallbackKey);

// The seed networks of a new store.
std::vector<Network> seedNetworks();

class Service {
  public:
    Service(Storage& storage, ServiceOptions options);

    // Migrates the store, settles the cipher key and reads the network list once.
    void start();
    // Runs on a storage thread: every route, the store's calls among them, synchronously.
    HttpResponse handle(const HttpRequest& request, const HttpClient& client = {});
    // Runs on a network thread: the answers that need nothing but memory (the probe, the
    // built-in page, the cached network list and figures). Nothing for everything else.
    std::optional<HttpResponse> quickAnswer(const HttpRequest& request);
    // The requests that store a new withdrawal: they spend their time waiting for the
    // commit they share with the others, and go to the HTTP front's write threads.
    static bool waitsForCommit(const HttpRequest& request);

  private:
    HttpResponse stats(const HttpRequest& request);
    HttpResponse health(const HttpRequest& request);
    HttpResponse chains(const HttpRequest& request);
    HttpResponse createFramework(const HttpRequest& request, const std::string& playerId);
    HttpResponse substractable(const HttpRequest& request, const HttpClient& client, const std::string& playerId,
                               const std::string& game);
    HttpResponse postWithdrawal(const HttpRequest& request);
    HttpResponse history(const HttpRequest& request, const HttpClient& client, const std::string& playerId,
                         const std::string& game);
    HttpResponse webFramework(const HttpRequest& request, const HttpClient& client, const std::string& id);
    HttpResponse webWithdrawal(const HttpRequest& request, const HttpClient& client);
    struct Cache {
        std::int64_t time = 0;
        std::vector<Network> networks;
        std::string chainsJson, statsJson;
    };
    HttpResponse route(const HttpRequest& request, const HttpClient& client);
    // The first secret seen for an identifier is bound to it; from then on a request for
    // that identifier without it is refused with the reason. An identifier never bound
    // is served without one, as older games send none. Nothing when the request may go on.
    std::optional<HttpResponse> refuseWithoutSecret(const HttpRequest& request, const std::string& unityId);
    // 429 once the client's lookups found nothing too often.
    std::optional<HttpResponse> refuseWhenMissingTooOften(const HttpRequest& request, const HttpClient& client);
    // The store's networks and figures, read again once they are older than the cache time.
    // Only a storage thread reads the store; a network thread takes what is there.
    std::shared_ptr<const Cache> cache();
    std::shared_ptr<const Cache> freshCache();
    std::vector<Network> cachedNetworks() { return cache()->networks; }

    Storage& storage_;
    ServiceOptions options_;
    LeaderboardRoutes leaderboards_;
    std::string key_;
    std::mutex cacheMutex_;
    std::shared_ptr<const Cache> cache_;
    MissLimiter misses_;
    // When a request last took the stale list's refresh to a storage thread (0: none is out).
    std::int64_t refreshClaimedAt_ = 0;
};

// The 16 members the game's history reader knows, in its order. `forPublic` hides the
// e-mail address and the snapshot, which the game never shows.
std::string withdrawalJson(const Withdrawal& w, bool forPublic);
std::string chainsJson(const std::vector<Network>& networks);

}  // namespace server
