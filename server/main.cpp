// fizzmarrow-server: the game's backend service, and its operator's command line.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "server/Admin.h"
#include "server/HttpServer.h"
#include "server/Metrics.h"
#include "server/Service.h"
#include "server/SqlConnection.h"
#include "server/Storage.h"

namespace {

const char* const kUsage =
    "usage: fizzmarrow-server [--listen HOST:PORT] [--db URL] [--threads N] [--cert FILE --key FILE]\n"
    "                         [--max-connections N (10000)] [--max-connections-per-client N (256)]\n"
    "                         [--write-threads N (64)] [--trusted-proxy ADDRESS]... [--rotate-key]\n"
    "                         [--body-budget-mb MB (256)]\n"
    "                         [--max-pending N (5)] [--request-cap R (100000)] [--daily-cap R (200000)]\n"
    "                         [--review-above R (20000)] [--seconds-per-level S (10)]\n"
    "                         [--history-length N (100)] [--min-free-disk-mb MB (256)] [--disk-folder DIR]\n"
    "                         [--metrics-listen HOST:PORT|off]\n"
    "                         [--level-table FILE] [--opening-cap R (2000)] [--payee-daily-cap R (200000)]\n"
    "                         [--payee-flag N (3)] [--boards BOARD,... (LeaderBoard_Fizzmarrow)]\n"
    "                         [--play-folder DIR (the browser game, served at /play/)]\n"
    "       fizzmarrow-server admin [--db URL] COMMAND ...   (admin help lists the commands)\n"
    "  R: base rewards of the request's network (baseReward / 10^decimals); 0 turns a limit off\n"
    "  --db sqlite://PATH (default sqlite://fizzmarrow-server.db) or postgresql://USER@HOST:PORT/DB\n"
    "  --metrics-listen: GET /metrics on its own address instead of --listen's, or not at all\n"
    "  --level-table: the game's level table whose clocks won levels are held to (default: the\n"
    "               one the build ships)\n"
    "  --rotate-key: FIZZMARROW_SERVER_DYNAMIC_KEY replaces the stored cipher key, which is kept\n"
    "               for reading older snapshots (server/README.md, \"Key rotation\")\n"
    "  environment: FIZZMARROW_SERVER_DYNAMIC_KEY (the cipher key; must be the stored one unless\n"
    "               rotating; unset: the stored key, or a new one on the first start),\n"
    "               FIZZMARROW_SERVER_FALLBACK_KEY (the game's fallback key, default as the game's),\n"
    "               FIZZMARROW_SERVER_LEVEL_COUNT (levels of the game's level table, the highest\n"
    "               leaderboard score; default 50)\n";

// HOST:PORT into the options' address and port.
void parseListen(const std::string& flag, const std::string& listen, server::HttpOptions& http) {
    auto colon = listen.rfind(':');
    if (colon == std::string::npos) throw std::runtime_error(flag + " takes HOST:PORT");
    http.address = listen.substr(0, colon);
    int port = std::stoi(listen.substr(colon + 1));
    if (port < 0 || port > 65535) throw std::runtime_error("the port is out of range");
    http.port = static_cast<std::uint16_t>(port);
}

std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string db = "sqlite://fizzmarrow-server.db";
    server::HttpOptions http;
    // New withdrawals wait on their own threads for the commit they share, so that many
    // of them can wait in one commit (one disk flush) without as many read threads.
    http.writeThreads = 64;
    server::ServiceOptions options;
    bool admin = false;
    bool rotateKey = false;
    // GET /metrics on the service's own address, unless --metrics-listen moves it or turns it off.
    bool metricsOnFront = true;
    std::optional<server::HttpOptions> metricsHttp;
    std::vector<std::string> adminArgs;
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            auto value = [&]() -> const std::string& {
                if (i + 1 >= args.size()) throw std::runtime_error(a + " needs a value");
                return args[++i];
            };
            // A limit: a whole number, 0 or more.
            auto limit = [&]() -> std::int64_t {
                const std::string& text = value();
                if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos)
                    throw std::runtime_error(a + " takes a whole number of 0 or more");
                return std::stoll(text);
            };
            if (admin && a != "--db") {
                adminArgs.push_back(a);
            } else if (a == "admin") {
                admin = true;
            } else if (a == "--db") {
                db = value();
            } else if (a == "--listen") {
                parseListen(a, value(), http);
            } else if (a == "--metrics-listen") {
                const std::string& listen = value();
                metricsOnFront = false;
                metricsHttp.reset();
                if (listen != "off") parseListen(a, listen, metricsHttp.emplace());
            } else if (a == "--threads") {
                http.threads = std::stoi(value());
            } else if (a == "--write-threads") {
                http.writeThreads = std::stoi(value());
                if (http.writeThreads < 0 || http.writeThreads > 4096)
                    throw std::runtime_error("--write-threads takes 0 to 4096");
            } else if (a == "--max-connections") {
                http.maxConnections = std::stoi(value());
            } else if (a == "--body-budget-mb") {
                http.bodyBudget = static_cast<std::size_t>(std::min<std::int64_t>(limit(), 1 << 20)) * 1024 * 1024;
            } else if (a == "--trusted-proxy") {
                http.trustedProxies.push_back(value());
            } else if (a == "--max-connections-per-client") {
                http.maxConnectionsPerClient = std::stoi(value());
            } else if (a == "--max-pending") {
                options.limits.maxPending = static_cast<int>(std::min<std::int64_t>(limit(), 1000000000));
            } else if (a == "--request-cap") {
                options.limits.requestCapRewards = limit();
            } else if (a == "--daily-cap") {
                options.limits.dailyCapRewards = limit();
            } else if (a == "--review-above") {
                options.limits.reviewAboveRewards = limit();
            } else if (a == "--seconds-per-level") {
                options.limits.millisPerLevel = static_cast<int>(std::min<std::int64_t>(limit(), 1'000'000) * 1000);
            } else if (a == "--history-length") {
                options.limits.historyLength = static_cast<int>(std::min<std::int64_t>(limit(), 1000000000));
            } else if (a == "--disk-folder") {
                options.limits.diskFolder = value();
            } else if (a == "--min-free-disk-mb") {
                options.limits.minFreeDiskBytes = limit() * 1024 * 1024;
            } else if (a == "--level-table") {
                options.levels = server::LevelTable::load(value());
            } else if (a == "--opening-cap") {
                options.limits.openingCapRewards = limit();
            } else if (a == "--payee-daily-cap") {
                options.limits.payeeDailyCapRewards = limit();
            } else if (a == "--payee-flag") {
                options.limits.payeeInstallationsFlag = static_cast<int>(std::min<std::int64_t>(limit(), 1000000));
            } else if (a == "--boards") {
                options.leaderboards.boards.clear();
                const std::string& list = value();
                for (std::size_t from = 0; from <= list.size();) {
                    const std::size_t comma = std::min(list.find(',', from), list.size());
                    std::string board = list.substr(from, comma - from);
                    if (!server::isValidBoardId(board))
                        throw std::runtime_error("--boards takes board names, comma-separated");
                    options.leaderboards.boards.push_back(std::move(board));
                    from = comma + 1;
                }
            } else if (a == "--cert") {
                http.certificateFile = value();
            } else if (a == "--key") {
                http.privateKeyFile = value();
            } else if (a == "--play-folder") {
                options.playFolder = value();
            } else if (a == "--rotate-key") {
                rotateKey = true;
            } else if (a == "--help" || a == "-h") {
                std::cout << kUsage;
                return 0;
            } else {
                throw std::runtime_error("unknown argument " + a);
            }
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n" << kUsage;
        return 2;
    }

    try {
        // Every storage thread has a connection of its own. The write threads borrow one
        // only for their short reads and for the commit they share, so they add none. The
        // operator's commands may wait longer for a lock than a player's request does.
        http.storageThreads = std::max(4, http.threads * 2);
        // A serving instance's signals are taken by this thread alone (the sigwait below),
        // so that no other thread ever sees one: they are blocked before the store and the
        // service start their threads, which keep the mask they start with. (An operator's
        // command keeps them: Ctrl-C ends it.)
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        if (!admin) pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        // As before writes were committed together, for the benchmark's before-and-after.
        if (server::storageBaseline()) http.writeThreads = 0;
        auto storage = server::openStorage(db, admin ? 1 : http.storageThreads, admin ? 15000 : http.storageWaitMillis);
        options.dynamicKey = env("FIZZMARROW_SERVER_DYNAMIC_KEY");
        options.rotateKey = rotateKey;
        // A command counts nothing; the serving instances add their counts to the store.
        if (admin) options.statsFlushMillis = 0;
        if (auto fallback = env("FIZZMARROW_SERVER_FALLBACK_KEY")) options.fallbackKey = *fallback;
        options.leaderboards.levelCount = options.levels.count();
        if (auto levels = env("FIZZMARROW_SERVER_LEVEL_COUNT")) {
            auto count = server::parseBoardScore(*levels, 1000000);
            if (!count || *count == 0) throw std::runtime_error("FIZZMARROW_SERVER_LEVEL_COUNT must be 1 to 1000000");
            options.leaderboards.levelCount = *count;
        }
        server::Service service(*storage, options);
        service.start();
        if (admin) {
            if (adminArgs.empty() || adminArgs[0] == "help") {
                std::cout << server::adminUsage();
                return adminArgs.empty() ? 2 : 0;
            }
            return server::runAdmin(*storage, adminArgs, std::cout, std::cerr);
        }

        server::Metrics metrics(service.requestStats(), &server::Service::routePattern,
                                [&service] { return service.keyGeneration(); });
        http.answerWithinMillis = &server::Service::answerWithinMillis;
        server::HttpServer front(
            http,
            [&service](const server::HttpRequest& r, const server::HttpClient& c) { return service.handle(r, c); },
            [&](const server::HttpRequest& r) {
                if (metricsOnFront)
                    if (auto reply = metrics.answer(r)) return reply;
                return service.quickAnswer(r);
            },
            &server::Service::waitsForCommit);
        front.observe(&metrics);
        metrics.watch(&front);
        front.start();
        // A scrape on an address of its own: one thread, nothing else served there.
        std::optional<server::HttpServer> metricsFront;
        if (metricsHttp) {
            metricsHttp->threads = 1;
            metricsHttp->storageThreads = 1;
            metricsFront.emplace(
                *metricsHttp,
                [](const server::HttpRequest& r, const server::HttpClient&) {
                    return server::textResponse(r, boost::beast::http::status::not_found,
                                                "Only /metrics is served at this address.");
                },
                [&metrics](const server::HttpRequest& r) { return metrics.answer(r); });
            metricsFront->start();
            std::cout << "fizzmarrow-server metrics on http://" << metricsHttp->address << ":" << metricsFront->port()
                      << "/metrics" << std::endl;
        }
        std::cout << "fizzmarrow-server listening on " << (http.certificateFile.empty() ? "http://" : "https://")
                  << http.address << ":" << front.port() << std::endl;
        int received = 0;
        sigwait(&signals, &received);
        std::cout << "stopping" << std::endl;
        if (metricsFront) metricsFront->stop();
        front.stop();
        front.wait();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "fizzmarrow-server: " << e.what() << "\n";
        return 1;
    }
}
