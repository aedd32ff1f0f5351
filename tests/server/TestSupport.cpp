/*
 * Runs the service and a PostgreSQL cluster for the tests and talks to them over loopback.
 * RunningService builds the storage, the service on it and the HTTP server in front, and request()
 * then speaks to the port it publishes. PgCluster is one cluster per test program, and
 * freshDatabase() creates a numbered database in it on each call, so tests share the server but
 * not their tables. Its shell commands go through runAs, which turns a failure into an exception
 * carrying the command's output.
 */
#include "TestSupport.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/base/Uri.h"
#include "platform/crypto/ValueCipher.h"
#include "server/SqlConnection.h"
#include "server/Text.h"

namespace servertest {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;

Reply request(std::uint16_t port, const std::string& method, const std::string& target, const std::string& body,
              const std::string& contentType, const Headers& headers) {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    // A service that never answers fails the test instead of hanging it.
    timeval patience{30, 0};
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    http::request<http::string_body> req{http::string_to_verb(method), target, 11};
    if (req.method() == http::verb::unknown) req.method_string(method);  // one HTTP does not define
    req.set(http::field::host, "127.0.0.1");
    req.keep_alive(false);
    for (const auto& [name, value] : headers) req.set(name, value);
    if (!body.empty() || method == "POST") {
        // Set after the caller's headers, so contentType replaces a Content-Type given among them.
        // A POST takes this branch even with an empty body, and so still states its type and
        // length.
        req.set(http::field::content_type, contentType);
        req.body() = body;
        req.prepare_payload();
    }
    http::write(socket, req);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.skip(method == "HEAD");  // a reply to HEAD has no body, whatever its length says
    // Beast's own limit for a response is 8 MB; a longer reply would fail the read.
    parser.body_limit(64 * 1024 * 1024);
    http::read(socket, buffer, parser);
    auto res = parser.release();
    // The reply is complete by now, and the server may have closed first, as keep_alive(false)
    // asks, so a failed shutdown means nothing.
    beast::error_code ignored;
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    // A header the reply lacks becomes an empty string, which is what tests check with
    // retryAfter.empty().
    return {static_cast<int>(res.result_int()), res.body(), std::string(res[http::field::content_type]),
            std::string(res[http::field::retry_after])};
}

std::string form(std::initializer_list<std::pair<std::string, std::string>> fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += "&";
        // The name and the value are escaped apart, so that the "=" and "&" added here remain the
        // only separators.
        out += engine::escapeDataString(name) + "=" + engine::escapeDataString(value);
    }
    return out;
}

std::string frameworkForm(const std::string& unityId, const std::string& snapshot) {
    return form({{"sub", "NON_LOGGED"},
                 {"game", "Fizzmarrow"},
                 {"transactionHash", ""},
                 {"network", "LTC"},
                 {"unityId", unityId},
                 {"playerPrefsOnRequest", snapshot}});
}

TempDir::TempDir() {
    std::random_device rd;
    // The process id and a random number keep the folders of test programs running side by side
    // apart.
    path = fs::temp_directory_path() / ("fz-server-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(path);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code is used because a destructor must not throw; a folder that
    // cannot be removed is left behind.
    fs::remove_all(path, ignored);
}

// Binds to port 0 so that the system picks a port, then reads the choice back. The socket is
// closed before returning, so the number is not reserved for the caller. Returns 0 when the bind
// fails.
std::uint16_t freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return 0;  // as an unbound socket would have named it
    }
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

namespace {

fs::path findPgBinary(const std::string& name) {
    std::vector<fs::path> candidates;
    std::error_code ec;
    if (fs::exists("/usr/lib/postgresql", ec))
        for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
            candidates.push_back(e.path() / "bin" / name);
    // Sorting through reverse iterators leaves the list descending, so with folders 15 and 16
    // present the one in 16 is tried first. Paths compare as text, not as numbers.
    std::sort(candidates.rbegin(), candidates.rend());
    for (const auto& c : candidates)
        if (fs::exists(c, ec)) return c;
    if (const char* path = std::getenv("PATH")) {
        std::string p = path;
        std::size_t start = 0;
        // The last entry has no colon after it: find gives npos, which min cuts to the length.
        // "/usr/bin:/bin" yields 0 to 8, then 9 to 13, and start = 14 ends the loop.
        while (start <= p.size()) {
            std::size_t end = std::min(p.find(':', start), p.size());
            fs::path candidate = fs::path(p.substr(start, end - start)) / name;
            if (fs::exists(candidate, ec)) return candidate;
            start = end + 1;
        }
    }
    throw std::runtime_error(name + " not found: install PostgreSQL (./run test does)");
}

// Nothing is special to the shell inside single quotes except the quote itself, which is closed,
// escaped and reopened: it's becomes 'it'\''s'. Quoting text that is already quoted works too,
// which runAs relies on as root.
std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out.push_back(c);
    }
    return out + "'";
}

}  // namespace

std::string PgCluster::runAs(const std::string& command) {
    // PostgreSQL refuses to run as root; the tests then use the package's own user.
    std::string full = geteuid() == 0 ? "runuser -u postgres -- sh -c " + shellQuote(command) : command;
    fs::path log = dir_ / "command.log";
    // The redirection stands outside the quoted command, so the caller's own shell opens the log,
    // not the postgres user's. Each command overwrites the log of the one before.
    int rc = std::system((full + " > " + shellQuote(log.string()) + " 2>&1").c_str());
    if (rc != 0) {
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        throw std::runtime_error("PostgreSQL command failed: " + command + "\n" + text);
    }
    return {};
}

PgCluster::PgCluster() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("fz-pg-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(dir_ / "data");
    // initdb and the server run as postgres under root and must own their folder. This comes after
    // "data" is created, so that -R covers it too.
    if (geteuid() == 0) {
        std::string cmd = "chown -R postgres " + shellQuote(dir_.string());
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("cannot hand the cluster folder to postgres");
    }
    // Chosen once and kept, so a start() after stop() serves the addresses already handed out.
    port_ = freePort();
    fs::path data = dir_ / "data";
    // With trust authentication the user fz needs no password, which is why the addresses from
    // freshDatabase() carry none.
    runAs(findPgBinary("initdb").string() + " -D " + shellQuote(data.string()) +
          " -U fz --auth=trust --no-sync -E UTF8 --locale=C.UTF-8");
    start();
}

// -w returns once the server is ready, or fails after 60 seconds, so callers may connect straight
// away. The -o text is quoted as a whole because pg_ctl takes the server's options as one
// argument. fsync is off because the data need not survive a crash.
void PgCluster::start() {
    runAs(findPgBinary("pg_ctl").string() + " -D " + shellQuote((dir_ / "data").string()) + " -w -t 60 -l " +
          shellQuote((dir_ / "server.log").string()) + " -o " +
          shellQuote("-p " + std::to_string(port_) + " -k " + dir_.string() +
                     " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200") +
          " start");
}

// Fast mode disconnects open sessions instead of waiting for them, so a service's pooled
// connections do not hold up the stop.
void PgCluster::stop() {
    runAs(findPgBinary("pg_ctl").string() + " -D " + shellQuote((dir_ / "data").string()) + " -m fast -w stop");
}

// The first line of postmaster.pid is the postmaster's process id. The file is gone after a clean
// stop, so the cluster must be running, or this throws.
void PgCluster::signalAll(int signal) {
    std::ifstream pidFile(dir_ / "data" / "postmaster.pid");
    pid_t postmaster = 0;
    pidFile >> postmaster;
    if (postmaster <= 0) throw std::runtime_error("the cluster's postmaster.pid names no process");
    // The postmaster and every process it started (the backends, the writer...).
    std::vector<pid_t> pids = {postmaster};
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(e.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The line reads "pid (name) state parent ...", and the name may itself hold spaces or
        // parentheses, so fields are counted from the last one. "42 (postgres) S 7" gives state S
        // and parent 7. A process that ended meanwhile leaves no text and is skipped.
        const auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;
        // Direct children are enough, as PostgreSQL's postmaster starts the backends and helper
        // processes itself.
        if (parent == postmaster) pids.push_back(static_cast<pid_t>(std::stol(name)));
    }
    for (pid_t pid : pids) kill(pid, signal);
}

PgCluster::~PgCluster() {
    try {
        // Immediate mode skips the shutdown checkpoint, since the data is deleted next. The
        // command fails if a test left the cluster stopped, and that exception must not leave the
        // destructor.
        runAs(findPgBinary("pg_ctl").string() + " -D " + shellQuote((dir_ / "data").string()) +
              " -m immediate -w stop");
    } catch (const std::exception&) {
    }
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

PgCluster& PgCluster::instance() {
    // Built once, on the first call, even when threads race to it, and destroyed at program exit.
    // If the constructor throws, the next call tries again.
    static PgCluster cluster;
    return cluster;
}

std::string PgCluster::freshDatabase() {
    std::string name = "fz_test_" + std::to_string(++databases_);
    std::string base = "postgresql://fz@127.0.0.1:" + std::to_string(port_);
    // CREATE DATABASE needs a session in some existing database; initdb always makes "postgres".
    auto admin = server::openPostgres(base + "/postgres");
    admin->execute("CREATE DATABASE " + name);
    return base + "/" + name;
}

std::string storeName(StoreKind kind) { return kind == StoreKind::kSqlite ? "Sqlite" : "Postgres"; }

std::string freshStoreUrl(StoreKind kind, const fs::path& dir) {
    if (kind == StoreKind::kSqlite) {
        // The counter lives as long as the program, so two stores in one folder get different
        // files, such as store1.db and store2.db.
        static int count = 0;
        return "sqlite://" + (dir / ("store" + std::to_string(++count) + ".db")).string();
    }
    return PgCluster::instance().freshDatabase();
}

RunningService::RunningService(const std::string& storeUrl, server::ServiceOptions options, int threads,
                               std::vector<std::string> trustedProxies) {
    if (!options.dynamicKey) options.dynamicKey = kTestKey;
    options.networkCacheMillis = 0;
    // Every test client shares one address; a test of the limit sets its own.
    if (options.lookupMissesPerMinute == server::ServiceOptions{}.lookupMissesPerMinute)
        options.lookupMissesPerMinute = 0;
    storage = server::openStorage(storeUrl, 16);
    service = std::make_unique<server::Service>(*storage, options);
    // Started before the HTTP server exists, so no request can reach a service that has not been
    // started.
    service->start();
    server::HttpOptions o;
    o.port = 0;
    o.threads = threads;
    o.storageThreads = 16;
    o.writeThreads = 16;
    o.answerWithinMillis = &server::Service::answerWithinMillis;
    o.trustedProxies = std::move(trustedProxies);
    // The handlers reach the service through this object, so it must outlive the server. The
    // members' order sees to that: http is declared last and destroyed first.
    http = std::make_unique<server::HttpServer>(
        o, [this](const server::HttpRequest& r, const server::HttpClient& c) { return service->handle(r, c); },
        [this](const server::HttpRequest& r) { return service->quickAnswer(r); }, &server::Service::waitsForCommit);
    http->observe(&service->requestStats());
    http->start();
    // Port 0 was asked for, so the real number is read only after start().
    port = http->port();
}

RunningService::~RunningService() {
    http->stop();
    http->wait();
}

std::string snapshotWithBalance(const std::string& symbol, const std::string& plainBalance, const std::string& key,
                                bool nested) {
    std::string cipher = engine::crypto::ValueCipher::encrypt(plainBalance, key);
    nlohmann::ordered_json snapshot = {{"UnityGraphicsQuality", 3}, {"DIFFICULTY", "MEDIUM"}, {"LEVEL_1", "TERMINADO"}};
    // The encrypted balance goes under "DynamicProperties" or at the top level, with a key such as
    // "LTC_AMOUNT" either way.
    if (nested)
        snapshot["DynamicProperties"] = {{symbol + "_AMOUNT", cipher}};
    else
        snapshot[symbol + "_AMOUNT"] = cipher;
    return snapshot.dump();
}

void fund(server::Storage& storage, const std::string& unityId, const std::string& network, const std::string& amount) {
    server::LedgerEntry e;
    // A new random id per call makes funding the same player twice two separate entries.
    e.id = "operator:" + server::randomId();
    e.unityId = unityId;
    e.network = network;
    e.kind = server::kLedgerOperator;
    e.amount = amount;
    e.reason = "test";
    e.createdAt = server::nowMillis();
    // A refused credit stops the test here, rather than surfacing later as a puzzling withdrawal
    // failure.
    if (!storage.postLedgerEntry(e)) throw std::runtime_error("the test's credit was refused");
}

void fund(const std::string& storeUrl, const std::string& unityId, const std::string& network,
          const std::string& amount) {
    // This storage is destroyed on return, so a service opened afterwards on the same address has
    // it to itself.
    auto storage = server::openStorage(storeUrl, 1);
    storage->migrate(server::seedNetworks());
    fund(*storage, unityId, network, amount);
}

}  // namespace servertest
