// The endpoints the game and the web withdrawal page speak, over one Storage.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BuildSettings.h"  // generated
#include "server/HttpServer.h"
#include "server/LeaderboardRoutes.h"
#include "server/MissLimiter.h"
#include "server/RequestStats.h"
#include "server/RouteTable.h"
#include "server/Storage.h"

namespace server {

// What one installation may ask for (server/README.md, "Limits on withdrawals"). Amounts
// are counted in base rewards of the request's network: r = baseReward / 10^decimals, what
// level 1 pays on easy (every seed network's minimum is 1,000 r). 0 turns a limit off.
struct WithdrawalLimits {
    int maxPending = 5;  // requests not yet settled, over all networks
    std::int64_t requestCapRewards = 100'000;
    std::int64_t dailyCapRewards = 200'000;  // in any 24 hours, on one network
    // A request above this is flagged for the operator's review.
    std::int64_t reviewAboveRewards = 20'000;
    // The shortest time in which any level is won: with the top level's reward on hard it
    // gives the fastest a balance can grow, which the balance bound allows between requests.
    int millisPerLevel = 10'000;
    int historyLength = 100;  // the latest requests a history reply lists
    // Below this much free space on the store's disk, writes answer 503.
    std::int64_t minFreeDiskBytes = 256LL * 1024 * 1024;
    // The folder whose disk is watched; empty: the store's own (SQLite's file), none for
    // a store on a server of its own.
    std::string diskFolder;
    // The ledger (server/Ledger.h): an installation the store knew before the ledger
    // opens its account at its snapshot's balance up to this much (0.002 LTC); across
    // installations at most this much a day to one wallet or e-mail address; and a wallet
    // or e-mail address fed by this many installations is flagged.
    std::int64_t openingCapRewards = 2'000;
    std::int64_t payeeDailyCapRewards = 200'000;
    int payeeInstallationsFlag = 3;
};

struct ServiceOptions {
    // The key the game falls back to; balances it wrote before it ever got the
    // service's key are encrypted with it. Its default is the game's own.
    std::string fallbackKey = engine::build::kFallbackKey;
    // The key given by the operator; without it the stored key (made on the first start)
    // stays. A given key must be the stored one unless rotateKey is set.
    std::optional<std::string> dynamicKey;
    // Makes dynamicKey the store's key when it differs from the stored one; the stored key
    // is kept to read the snapshots encrypted under it (server/README.md, "Key rotation").
    bool rotateKey = false;
    int repeatWindowSeconds = 60;
    // A web withdrawal link is good for this long after the game asked for it.
    int frameworkLifetimeSeconds = 3600;
    // The network list and the figures of /stats are read from the store at most this often.
    int networkCacheMillis = 1000;
    // Lookups of a player's records or of a withdrawal link that find nothing, per client
    // address and identifier prefix and minute; 0: no limit.
    int lookupMissesPerMinute = 30;
    WithdrawalLimits limits;
    LeaderboardOptions leaderboards;
    // The clocks a won level is held to (the build's copy of the game's level table unless
    // --level-table names another).
    LevelTable levels = LevelTable::builtIn();
    // What was counted (replies, refusals, errors) is added to the store's totals this
    // often while serving, and when the service ends; 0: only by flushStats().
    int statsFlushMillis = 5000;
    // The browser game's folder, served at /play/ (server/PlayFolder.h); empty: none.
    std::string playFolder;
};

// The largest snapshot a request or a framework may carry. The game's largest, every one
// of a hundred levels won on all three difficulties and a balance on each network, is
// under 12 KB; its usual one about 2 KB.
inline constexpr std::size_t kSnapshotLimit = 16 * 1024;

// The start was refused: FIZZMARROW_SERVER_DYNAMIC_KEY is not the stored key and no
// rotation was asked for, or a rotation was asked for without a key.
class KeyMismatch : public engine::Error {
  public:
    using engine::Error::Error;
};

// The header in which the game sends its installation secret (64 hex digits).
inline constexpr const char* kInstallationSecretHeader = "X-Fizzmarrow-Secret";

// What the game reads from the balance snapshot: SYMBOL + "_AMOUNT", at the top level (the
// form's snapshot) or under "DynamicProperties" (the web framework's), decrypted with the
// first of the keys that opens it. Nothing when the member is missing or unreadable.
std::optional<std::string> snapshotBalance(const std::string& snapshotJson, const std::string& symbol,
                                           const std::vector<std::string>& keys);

// The seed networks of a new store.
std::vector<Network> seedNetworks();

class Service {
  public:
    Service(Storage& storage, ServiceOptions options);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Migrates the store, settles the cipher key (throws KeyMismatch, see rotateKey) and
    // reads the network list once.
    void start();
    // What the front and the routes counted; HttpServer::observe takes it.
    RequestStats& requestStats() { return stats_; }
    // Adds what was counted since the last time to the store's totals.
    void flushStats();
    // Runs on a storage thread: every route, the store's calls among them, synchronously.
    HttpResponse handle(const HttpRequest& request, const HttpClient& client = {});
    // Runs on a network thread: the answers that need nothing but memory (the probe, the
    // built-in page, the cached network list and figures). Nothing for everything else.
    std::optional<HttpResponse> quickAnswer(const HttpRequest& request);
    // The requests that store a new withdrawal: they spend their time waiting for the
    // commit they share with the others, and go to the HTTP front's write threads.
    static bool waitsForCommit(const HttpRequest& request);
    // The pattern of the route that serves the request's address ("/withdraws/{id}/{game}"),
    // whatever its method; empty when no route does. For the metrics, which never show a path.
    static std::string_view routePattern(const HttpRequest& request);
    // How many cipher keys the store has had in force, this one included (1: never rotated).
    [[nodiscard]] std::size_t keyGeneration() const { return keyGeneration_; }
    // How long the front lets a request's handler take before it answers 503 itself (0:
    // no bound of its own): /healthz answers within a second whatever the store does, as
    // a load balancer's check gives up soon after.
    static int answerWithinMillis(const HttpRequest& request);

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
    // The framework a page's link names; nothing, with the reply that says why, for one
    // that is not known (or when this client's lookups found nothing too often).
    std::optional<Framework> linkNamed(const HttpRequest& request, const HttpClient& client, const std::string& id,
                                       std::optional<HttpResponse>& refusal);
    HttpResponse webHistory(const HttpRequest& request, const HttpClient& client, const std::string& id);
    HttpResponse acknowledge(const HttpRequest& request, const std::string& playerId, const std::string& game);
    HttpResponse issueTicket(const HttpRequest& request, const std::string& playerId);
    HttpResponse reportWin(const HttpRequest& request, const std::string& playerId);
    // As refuseWithoutSecret, but a request without a secret is refused too: only the
    // games that send one know these addresses.
    std::optional<HttpResponse> refuseWithoutOwnSecret(const HttpRequest& request, const std::string& unityId);
    struct Cache {
        std::int64_t time = 0;
        std::vector<Network> networks;
        std::string chainsJson, statsJson;
    };
    // `pattern` gets the serving route's pattern before its call runs.
    HttpResponse route(const HttpRequest& request, const HttpClient& client, std::string_view* pattern);
    void settleKey();
    // 500 for a request whose route threw: one log line with the kind and the pattern.
    HttpResponse failure(const HttpRequest& request, const char* kind, std::string_view pattern);
    static const std::vector<Route<Service>>& routes();
    // The cached reply, or nothing when the cache is stale and this request refreshes it.
    std::optional<HttpResponse> cachedReply(const HttpRequest& request, std::string Cache::*member);
    // A checked request stored under the limits of its network; the reply for each outcome.
    // secret: the installation's, held against the bound one in the same write.
    HttpResponse store(const HttpRequest& request, Withdrawal w, const Network& network, const std::string& balance,
                       std::optional<InsertRules::Secret> secret = std::nullopt);
    // True when the store's disk has less free space than the limit.
    bool diskLow();
    // Deletes the frameworks past their lifetime, at most once a minute.
    void sweepFrameworks(std::int64_t now);
    // The first secret seen for an identifier is bound to it; from then on a request for
    // that identifier without it is refused with the reason. An identifier never bound
    // is served without one, as older games send none. Nothing when the request may go on.
    std::optional<HttpResponse> refuseWithoutSecret(const HttpRequest& request, const std::string& unityId);
    // For a lookup that found nothing: 429 once the client's lookups near this identifier
    // found nothing too often, else nothing (and the miss is counted). A lookup that finds
    // its record is never refused, so players behind one address never lock each other out.
    std::optional<HttpResponse> refuseMiss(const HttpRequest& request, const HttpClient& client,
                                           std::string_view identifier);
    // The store's networks and figures, read again once they are older than the cache time.
    // Only a storage thread reads the store; a network thread takes what is there.
    std::shared_ptr<const Cache> cache();
    std::shared_ptr<const Cache> freshCache();
    std::vector<Network> cachedNetworks() { return cache()->networks; }

    Storage& storage_;
    ServiceOptions options_;
    LeaderboardRoutes leaderboards_;
    std::string key_;
    // Every key a snapshot may be under, in the order tried: the key, the ones it replaced
    // (newest first), the game's fallback key.
    std::vector<std::string> readKeys_;
    std::size_t keyGeneration_ = 1;
    std::mutex cacheMutex_;
    std::shared_ptr<const Cache> cache_;
    MissLimiter misses_;
    // When a request last took the stale list's refresh to a storage thread (0: none is out).
    std::int64_t refreshClaimedAt_ = 0;
    std::atomic<bool> diskLow_{false};
    std::atomic<std::int64_t> frameworksSweptAt_{0};
    RequestStats stats_;
    std::mutex flushMutex_;
    std::condition_variable flushWake_;
    bool stopping_ = false;
    std::thread flusher_;
};

// The 16 members the game's history reader knows, in its order. `forPublic` hides the
// e-mail address and the snapshot, which the game never shows.
engine::JsonValue withdrawalJson(const Withdrawal& w, bool forPublic);
engine::JsonValue chainsJson(const std::vector<Network>& networks);

}  // namespace server
