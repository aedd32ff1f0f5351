// What the service tests share: a plain HTTP client, a service running in this process
// on a loopback port, and a throw-away PostgreSQL cluster.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BuildSettings.h"  // generated
#include "server/HttpServer.h"
#include "server/Service.h"
#include "server/Storage.h"

namespace servertest {

struct Reply {
    int status = 0;
    std::string body;
    std::string contentType;
    std::string retryAfter;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

// One request on its own connection to 127.0.0.1:port.
Reply request(std::uint16_t port, const std::string& method, const std::string& target, const std::string& body = "",
              const std::string& contentType = "application/x-www-form-urlencoded", const Headers& headers = {});
// "a=b&c=d" with every value escaped.
std::string form(std::initializer_list<std::pair<std::string, std::string>> fields);
// The game's framework form (a web withdrawal link) for the player on LTC.
std::string frameworkForm(const std::string& unityId, const std::string& snapshot);

// A fresh folder under the system's temporary folder, removed with the object.
struct TempDir {
    TempDir();
    ~TempDir();
    std::filesystem::path path;
};

// A PostgreSQL cluster of its own, on a free loopback port, for the life of the test
// program. Started on first use; run by the "postgres" user when the tests run as root.
class PgCluster {
  public:
    static PgCluster& instance();
    // A database nobody else uses, as a postgresql:// address.
    std::string freshDatabase();
    // For the tests of a store that fails: a clean stop, a start on the same port, and a
    // signal to the server and each of its processes (SIGSTOP: a server that hangs).
    void stop();
    void start();
    void signalAll(int signal);
    ~PgCluster();

  private:
    PgCluster();
    std::string runAs(const std::string& command);
    std::filesystem::path dir_;
    std::uint16_t port_ = 0;
    int databases_ = 0;
};

enum class StoreKind { kSqlite, kPostgres };
std::string storeName(StoreKind kind);

// A store of the given kind, new and empty; for SQLite in `dir`.
std::string freshStoreUrl(StoreKind kind, const std::filesystem::path& dir);

// Storage + Service + HttpServer on 127.0.0.1, port picked by the system.
struct RunningService {
    // trustedProxies: as HttpOptions::trustedProxies.
    explicit RunningService(const std::string& storeUrl, server::ServiceOptions options = {}, int threads = 4,
                            std::vector<std::string> trustedProxies = {});
    ~RunningService();
    std::unique_ptr<server::Storage> storage;
    std::unique_ptr<server::Service> service;
    std::unique_ptr<server::HttpServer> http;
    std::uint16_t port = 0;
};

inline constexpr const char* kTestKey = "TEST_KEY_FOR_THE_SERVICE";
inline constexpr const char* kFallbackKey = engine::build::kFallbackKey;

// A form snapshot holding an encrypted balance for one network.
std::string snapshotWithBalance(const std::string& symbol, const std::string& plainBalance,
                                const std::string& key = kTestKey, bool nested = false);

std::uint16_t freePort();

// Coin on the service's ledger, as the operator's credit gives it: what the player's won
// levels would have paid. The second form opens (and brings up to date) the store first.
void fund(server::Storage& storage, const std::string& unityId, const std::string& network = "LTC",
          const std::string& amount = "1");
void fund(const std::string& storeUrl, const std::string& unityId, const std::string& network = "LTC",
          const std::string& amount = "1");

}  // namespace servertest
