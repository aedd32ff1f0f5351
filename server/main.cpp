// fizzmarrow-server: the game's backend service, and its operator's command line.
#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/Admin.h"
#include "server/HttpServer.h"
#include "server/Metrics.h"
#include "server/Service.h"
#include "server/SqlConnection.h"
#include "server/Storage.h"

namespace {

// What the command line sets, starting from the service's own defaults.
struct Settings {
    // Both modes use this: an operator's command run without --db opens this same store, so it
    // must be given the URL that the service was started with.
    std::string db = "sqlite://fizzmarrow-server.db";
    // Built by a lambda that is called on the spot, so the service's own choice of write threads
    // is part of the defaults and the usage text shows 64.
    server::HttpOptions http = [] {
        server::HttpOptions h;
        // New withdrawals wait on their own threads for the commit they share, so that many
        // of them can wait in one commit (one disk flush) without as many read threads.
        h.writeThreads = 64;
        return h;
    }();
    // Rows of the option table write straight into this while the arguments are read; what comes
    // from the environment is added in main afterwards.
    server::ServiceOptions options;
    bool rotateKey = false;
    // GET /metrics on the service's own address, unless --metrics-listen moves it or turns it off.
    bool metricsOnFront = true;
    // Read together with metricsOnFront: true and empty is the default, false and empty is "off",
    // false and filled is an address of its own. It is filled from HttpOptions' own defaults and
    // not from http, so --cert, --key and --trusted-proxy do not reach it.
    std::optional<server::HttpOptions> metricsHttp;
};

// A whole number from min to max, or an error that names the option and its range.
std::int64_t wholeNumber(std::string_view flag, const std::string& text, std::int64_t min, std::int64_t max) {
    std::int64_t n = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading blank or plus sign and reports a number too large for 64 bits
    // instead of wrapping it. It stops at the first character it cannot use, so the end has to be
    // compared as well: "12x" yields 12 with at on the "x", and is refused.
    const auto [at, failed] = std::from_chars(text.data(), end, n);
    if (text.empty() || failed != std::errc() || at != end || n < min || n > max)
        throw std::runtime_error(std::string(flag) + " takes a whole number from " + std::to_string(min) + " to " +
                                 std::to_string(max) + ", not \"" + text + "\"");
    return n;
}

// HOST:PORT into the options' address and port.
void parseListen(std::string_view flag, const std::string& listen, server::HttpOptions& http) {
    // The last colon divides host from port, so a host may hold colons itself: "::1:8080" gives
    // the address "::1" and the port 8080.
    auto colon = listen.rfind(':');
    if (colon == std::string::npos) throw std::runtime_error(std::string(flag) + " takes HOST:PORT");
    http.address = listen.substr(0, colon);
    // The range keeps the cast to 16 bits lossless. Port 0 is let through: the system then picks a
    // free port, which is why main prints the port the server reports and not this one.
    http.port =
        static_cast<std::uint16_t>(wholeNumber(std::string(flag) + "'s port", listen.substr(colon + 1), 0, 65535));
}

// The largest caps in base rewards (fifteen digits), minutes of disk and counts a limit
// may be set to: far beyond any use, and within what the limits' types hold.
constexpr std::int64_t kMostRewards = 999'999'999'999'999;
// Below the largest 32-bit int (2,147,483,647), so the casts to int in the rows lose nothing. As
// megabytes it comes to about 1.05 × 10^15 bytes, well within 64 bits.
constexpr std::int64_t kMostCount = 1'000'000'000;

// One option of the command line: its name, what it takes (nothing: a switch), its
// default as the usage shows it (read off the defaults; nullptr: none to show), what it
// does, and how it sets it. The usage text is made from these rows.
struct Option {
    const char* name;
    // An empty string marks a switch. It must not be nullptr, because both usage() and main read
    // its first character without a check.
    const char* takes;
    // A plain function pointer, as is apply, so the lambdas in the rows can capture nothing: all
    // they need has to come in through the parameters.
    std::string (*shown)(const Settings&);
    const char* help;
    // Throws when the value does not fit, which main turns into the message, the usage text and
    // exit code 2. The flag is passed in so that the message can name the option.
    void (*apply)(Settings&, std::string_view flag, const std::string& value);
};

std::string number(std::int64_t n) { return std::to_string(n); }

// Built once, on the first call, and handed out by reference, so a row found by main stays valid.
// The usage text lists the rows in this order. An option given twice keeps its last value, except
// --trusted-proxy, which collects them.
const std::vector<Option>& optionTable() {
    static const std::vector<Option> rows = {
        {"--listen", "HOST:PORT", [](const Settings& d) { return d.http.address + ":" + number(d.http.port); },
         "the address to serve",
         [](Settings& s, std::string_view f, const std::string& v) { parseListen(f, v, s.http); }},
        {"--db", "URL", [](const Settings& d) { return d.db; }, "sqlite://PATH or postgresql://USER@HOST:PORT/DB",
         [](Settings& s, std::string_view, const std::string& v) { s.db = v; }},
        {"--threads", "N", [](const Settings& d) { return number(d.http.threads); }, "threads that serve connections",
         [](Settings& s, std::string_view f, const std::string& v) {
             // At least one thread. The count also sizes the storage: main allows two storage
             // threads for each of these, and no fewer than four in all.
             s.http.threads = static_cast<int>(wholeNumber(f, v, 1, 1024));
         }},
        {"--write-threads", "N", [](const Settings& d) { return number(d.http.writeThreads); },
         "threads on which new withdrawals wait for their shared commit",
         [](Settings& s, std::string_view f, const std::string& v) {
             // Zero is allowed here, unlike for --threads; main itself sets it when
             // storageBaseline() holds.
             s.http.writeThreads = static_cast<int>(wholeNumber(f, v, 0, 4096));
         }},
        {"--max-connections", "N", [](const Settings& d) { return number(d.http.maxConnections); },
         "open connections at most, in all",
         [](Settings& s, std::string_view f, const std::string& v) {
             s.http.maxConnections = static_cast<int>(wholeNumber(f, v, 1, 1'000'000));
         }},
        {"--max-connections-per-client", "N", [](const Settings& d) { return number(d.http.maxConnectionsPerClient); },
         "open connections at most from one client address",
         [](Settings& s, std::string_view f, const std::string& v) {
             s.http.maxConnectionsPerClient = static_cast<int>(wholeNumber(f, v, 1, 1'000'000));
         }},
        {"--body-budget-mb", "MB", [](const Settings& d) { return number(d.http.bodyBudget / (1024 * 1024)); },
         "request bodies read and not yet answered hold at most this much, in all (0: no budget)",
         [](Settings& s, std::string_view f, const std::string& v) {
             // Converted to size_t before the multiplication, so the product is not formed in int:
             // the upper bound of 2^20 MB is 2^40 bytes. The usage divides back by the same
             // factor, so a default that is not a whole number of megabytes would show rounded
             // down.
             s.http.bodyBudget = static_cast<std::size_t>(wholeNumber(f, v, 0, 1 << 20)) * 1024 * 1024;
         }},
        {"--trusted-proxy", "ADDRESS", nullptr, "a proxy whose X-Forwarded-For names the client (once per address)",
         [](Settings& s, std::string_view, const std::string& v) { s.http.trustedProxies.push_back(v); }},
        {"--cert", "FILE", nullptr, "serve HTTPS with this certificate (with --key)",
         [](Settings& s, std::string_view, const std::string& v) { s.http.certificateFile = v; }},
        {"--key", "FILE", nullptr, "the certificate's private key",
         [](Settings& s, std::string_view, const std::string& v) { s.http.privateKeyFile = v; }},
        {"--rotate-key", "", nullptr,
         "FIZZMARROW_SERVER_DYNAMIC_KEY replaces the stored key (kept to read older snapshots)",
         [](Settings& s, std::string_view, const std::string&) { s.rotateKey = true; }},
        {"--max-pending", "N", [](const Settings& d) { return number(d.options.limits.maxPending); },
         "requests of an installation not yet completed or denied, over all networks",
         [](Settings& s, std::string_view f, const std::string& v) {
             s.options.limits.maxPending = static_cast<int>(wholeNumber(f, v, 0, kMostCount));
         }},
        {"--request-cap", "R", [](const Settings& d) { return number(d.options.limits.requestCapRewards); },
         "the most one request may ask",
         [](Settings& s, std::string_view f, const std::string& v) {
             s.options.limits.requestCapRewards = wholeNumber(f, v, 0, kMostRewards);
         }},
        {"--daily-cap", "R", [](const Settings& d) { return number(d.options.limits.dailyCapRewards); },
         "the most an installation may ask on one network in any 24 hours",
         [](Settings& s, std::string_view f, const std::string& v) {
             s.options.limits.dailyCapRewards = wholeNumber(f, v, 0, kMostRewards);
         }},
        {"--review-above", "R", [](const Settings& d) { return number(d.options.limits.reviewAboveRewards); },
         "a larger request is flagged for review",
         [](Settings& s, std::string_view f, const std::string& v) {
             s.options.limits.reviewAboveRewards = wholeNumber(f, v, 0, kMostRewards);
         }},
        {"--seconds-per-level", "S", [](const Settings& d) { return number(d.options.limits.millisPerLevel / 1000); },
         "the shortest time in which any level is won (the balance bound's pace)",
         [](Settings& s, std::string_view f, const std::string& v) {
             // Given in seconds and kept in milliseconds: 2 is stored as 2000. The product is
             // formed in 64 bits, and its largest value, 1,000,000,000, still fits the int it is
             // cast to.
             s.options.limits.millisPerLevel = static_cast<int>(wholeNumber(f, v, 0, 1'000'000) * 1000);
         }},
        {"--history-length", "N", [](const Settings& d) { return number(d.options.limits.historyLength); },
         "the latest requests a history lists",
         [](Settings& s, std::string_view f, const std::string& v) {
             s.options.limits.historyLength = static_cast<int>(wholeNumber(f, v, 0, kMostCount));
         }},
        {"--min-free-disk-mb", "MB",
         [](const Settings& d) { return number(d.options.limits.minFreeDiskBytes / (1024 * 1024)); },
         "below this much free space on the store's disk, POSTs answer 503",
         [](Settings& s, std::string_view f, const std::string& v) {
             // The first factor is 64 bits wide, so the whole product is; megabytes become bytes
             // here and the usage turns them back.
             s.options.limits.minFreeDiskBytes = wholeNumber(f, v, 0, kMostCount) * 1024 * 1024;
         }},
        {"--disk-folder", "DIR", nullptr, "the folder whose disk is watched (default: the SQLite file's)",
         [](Settings& s, std::string_view, const std::string& v) { s.options.limits.diskFolder = v; }},
        {"--level-table", "FILE", nullptr, "the level table whose clocks won levels are held to (default: the build's)",
         [](Settings& s, std::string_view, const std::string& v) { s.options.levels = server::LevelTable::load(v); }},
        {"--opening-cap", "R", [](const Settings& d) { return number(d.options.limits.openingCapRewards); },
         "an installation the store knew before the ledger opens at most at this",
         [](Settings& s, std::string_view f, const std::string& v) {
             s.options.limits.openingCapRewards = wholeNumber(f, v, 0, kMostRewards);
         }},
        {"--payee-daily-cap", "R", [](const Settings& d) { return number(d.options.limits.payeeDailyCapRewards); },
         "the most one wallet or e-mail address takes a day on a network",
         [](Settings& s, std::string_view f, const std::string& v) {
             s.options.limits.payeeDailyCapRewards = wholeNumber(f, v, 0, kMostRewards);
         }},
        {"--payee-flag", "N", [](const Settings& d) { return number(d.options.limits.payeeInstallationsFlag); },
         "a wallet or e-mail address fed by this many installations is flagged",
         [](Settings& s, std::string_view f, const std::string& v) {
             s.options.limits.payeeInstallationsFlag = static_cast<int>(wholeNumber(f, v, 0, 1'000'000));
         }},
        {"--boards", "BOARD,...",
         [](const Settings& d) {
             std::string list;
             // Joined in the form that the option itself takes, so the default shown can be copied
             // back onto the command line.
             for (const auto& b : d.options.leaderboards.boards) list += (list.empty() ? "" : ",") + b;
             return list;
         },
         "the leaderboards served",
         [](Settings& s, std::string_view f, const std::string& list) {
             // The list given replaces the default boards, or those of an earlier --boards, rather
             // than adding to them.
             s.options.leaderboards.boards.clear();
             // The end is included so that the piece after a trailing comma is checked too, as an
             // empty name. With "a,b" the pieces start at 0 and 2; from then becomes 4, past the
             // size of 3, and the loop ends.
             for (std::size_t from = 0; from <= list.size();) {
                 // find returns npos when no comma is left; min turns that into the end of the
                 // text, which makes the last piece end there and keeps comma + 1 from wrapping to
                 // 0.
                 const std::size_t comma = std::min(list.find(',', from), list.size());
                 std::string board = list.substr(from, comma - from);
                 if (!server::isValidBoardId(board))
                     throw std::runtime_error(std::string(f) + " takes board names, comma-separated");
                 s.options.leaderboards.boards.push_back(std::move(board));
                 from = comma + 1;
             }
         }},
        {"--metrics-listen", "HOST:PORT|off", nullptr,
         "GET /metrics on its own address instead of --listen's, or not at all",
         [](Settings& s, std::string_view f, const std::string& v) {
             // Both fields are set anew each time, so the last --metrics-listen wins whole: "off"
             // after an address drops that address.
             s.metricsOnFront = false;
             s.metricsHttp.reset();
             if (v != "off") parseListen(f, v, s.metricsHttp.emplace());
         }},
        {"--play-folder", "DIR", nullptr, "the browser game, served at /play/",
         [](Settings& s, std::string_view, const std::string& v) { s.options.playFolder = v; }},
    };
    return rows;
}

// The usage text: a line for each row of the table, then what the rows share.
std::string usage() {
    // Fresh settings, not the ones being parsed: when a bad argument brings up the usage, the
    // options already applied do not show as defaults.
    const Settings defaults;
    std::string out =
        "usage: fizzmarrow-server [OPTION ...]\n"
        "       fizzmarrow-server admin [--db URL] COMMAND ...   (admin help lists the commands)\n";
    for (const Option& o : optionTable()) {
        std::string line = std::string("  ") + o.name + (*o.takes ? std::string(" ") + o.takes : std::string());
        // Pads to column 36 so that the help texts line up, with at least one blank after a longer
        // name. "  --listen HOST:PORT" is 20 characters and gets 16 blanks.
        line.resize(std::max<std::size_t>(line.size() + 1, 36), ' ');
        line += o.help;
        if (o.shown) line += " (" + o.shown(defaults) + ")";
        out += line + "\n";
    }
    out +=
        "  R: base rewards of the request's network (baseReward / 10^decimals); 0 turns a limit off\n"
        "  environment: FIZZMARROW_SERVER_DYNAMIC_KEY (the cipher key; must be the stored one unless\n"
        "               rotating; unset: the stored key, or a new one on the first start),\n"
        "               FIZZMARROW_SERVER_FALLBACK_KEY (the game's fallback key, default as the game's),\n"
        "               FIZZMARROW_SERVER_LEVEL_COUNT (levels of the game's level table, the highest\n"
        "               leaderboard score; default 50)\n";
    return out;
}

// A variable that is set but empty counts as unset, so an empty value cannot take the place of a
// key or of the level count.
std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

}  // namespace

// Runs in two stages with a catch each. Reading the arguments opens nothing but the files that
// options name, and its errors give exit code 2 with the usage text; opening the store, the
// environment's values and serving come after, and their errors give exit code 1 with the message
// alone.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Settings settings;
    bool admin = false;
    std::vector<std::string> adminArgs;
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            // Once "admin" has been seen, all but --db belongs to the operator's command and is
            // passed on unread, so a command may have options that the table does not know. --db
            // still falls through to the table, wherever it stands.
            if (admin && a != "--db") {
                adminArgs.push_back(a);
                continue;
            }
            if (a == "admin") {
                admin = true;
                continue;
            }
            // Answers at once, without looking at the arguments that follow. After "admin" this is
            // not reached: there "--help" is one of the command's arguments.
            if (a == "--help" || a == "-h") {
                std::cout << usage();
                return 0;
            }
            const auto& rows = optionTable();
            // Names must match in full: there are no abbreviations, and "--db=URL" is an unknown
            // argument, as a value has to be an argument of its own.
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const Option& o) { return a == o.name; });
            if (row == rows.end()) throw std::runtime_error("unknown argument " + a);
            if (!*row->takes) {
                row->apply(settings, a, "");
                continue;
            }
            if (i + 1 >= args.size()) throw std::runtime_error(a + " needs a value");
            // The next argument is taken as the value whatever it looks like, and skipped by the
            // loop: in "--db --cert" the URL is "--cert".
            row->apply(settings, a, args[++i]);
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n" << usage();
        return 2;
    }
    // References, so what is filled in below, such as the thread counts, changes settings itself;
    // rotateKey and metricsOnFront are copies, final from here on.
    std::string& db = settings.db;
    server::HttpOptions& http = settings.http;
    server::ServiceOptions& options = settings.options;
    const bool rotateKey = settings.rotateKey;
    const bool metricsOnFront = settings.metricsOnFront;
    std::optional<server::HttpOptions>& metricsHttp = settings.metricsHttp;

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
        // The set has no defined content until it is emptied. It is used twice, to block the
        // signals here and to wait for them at the end, so both act on the same two.
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        // A blocked signal is held pending, not lost: one that arrives during the start is taken
        // by sigwait as soon as it is reached, and the service then stops in order. Unblocked, its
        // default action would end the process on the spot.
        if (!admin) pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        // As before writes were committed together, for the benchmark's before-and-after.
        if (server::storageBaseline()) http.writeThreads = 0;
        // A service gets a storage pool sized from its threads (--threads 8 gives 16, --threads 1
        // gives 4); a command runs with one and a lock wait of 15,000 ms.
        auto storage = server::openStorage(db, admin ? 1 : http.storageThreads, admin ? 15000 : http.storageWaitMillis);
        // Stays empty when the variable is unset or empty, so the service can tell "no key given"
        // from a key.
        options.dynamicKey = env("FIZZMARROW_SERVER_DYNAMIC_KEY");
        options.rotateKey = rotateKey;
        // A command counts nothing; the serving instances add their counts to the store.
        if (admin) options.statsFlushMillis = 0;
        // Assigned only when set, as the options already hold the game's own fallback key.
        if (auto fallback = env("FIZZMARROW_SERVER_FALLBACK_KEY")) options.fallbackKey = *fallback;
        // Done after all arguments are read, so a table given with --level-table is the one
        // counted. The environment's count, when there is one, replaces it just below.
        options.leaderboards.levelCount = options.levels.count();
        if (auto levels = env("FIZZMARROW_SERVER_LEVEL_COUNT")) {
            // Zero is refused separately, since the parser's upper bound says nothing about the
            // lower end. The error is raised in the second stage, so it ends with exit code 1 and
            // no usage text.
            auto count = server::parseBoardScore(*levels, 1000000);
            if (!count || *count == 0) throw std::runtime_error("FIZZMARROW_SERVER_LEVEL_COUNT must be 1 to 1000000");
            options.leaderboards.levelCount = *count;
        }
        // The options have to be complete by now. The service works on the storage by reference,
        // and being declared later it is destroyed first.
        server::Service service(*storage, options);
        service.start();
        if (admin) {
            // Reached only after the store is open and the service started, so even "admin help"
            // fails on a store that cannot be opened. Both cases print the same text, but a
            // missing command counts as a usage error (2) and "help" as success (0).
            if (adminArgs.empty() || adminArgs[0] == "help") {
                std::cout << server::adminUsage();
                return adminArgs.empty() ? 2 : 0;
            }
            // The command's result becomes the exit code of the process. Returning here means that
            // no server is started and no signal waited for.
            return server::runAdmin(*storage, adminArgs, std::cout, std::cerr);
        }

        // Declared between the service and the servers on purpose: locals are destroyed in
        // reverse, so the servers, whose handlers refer to the metrics, go first, and the service
        // that the metrics call into goes after them.
        server::Metrics metrics(service.requestStats(), &server::Service::routePattern,
                                [&service] { return service.keyGeneration(); });
        // Set before the server is built, as http is handed to its constructor.
        http.answerWithinMillis = &server::Service::answerWithinMillis;
        server::HttpServer front(
            http,
            [&service](const server::HttpRequest& r, const server::HttpClient& c) { return service.handle(r, c); },
            [&](const server::HttpRequest& r) {
                // The metrics get the first look, and a request they leave unanswered goes on to
                // the service's own quick answers. With the metrics moved or turned off, a request
                // for /metrics is treated like any other.
                if (metricsOnFront)
                    if (auto reply = metrics.answer(r)) return reply;
                return service.quickAnswer(r);
            },
            &server::Service::waitsForCommit);
        // The two are tied together in both directions before start(), so no request is served
        // before it can be counted.
        front.observe(&metrics);
        metrics.watch(&front);
        front.start();
        // A scrape on an address of its own: one thread, nothing else served there.
        std::optional<server::HttpServer> metricsFront;
        if (metricsHttp) {
            metricsHttp->threads = 1;
            metricsHttp->storageThreads = 1;
            // Built in place because it exists only when an address was given. It shares the
            // metrics object with the main server, so a scrape here shows the main server's
            // numbers.
            metricsFront.emplace(
                *metricsHttp,
                [](const server::HttpRequest& r, const server::HttpClient&) {
                    return server::textResponse(r, boost::beast::http::status::not_found,
                                                "Only /metrics is served at this address.");
                },
                [&metrics](const server::HttpRequest& r) { return metrics.answer(r); });
            metricsFront->start();
            // Asks the running server for its port, which differs from the configured one when
            // that was 0. std::endl flushes, so a program that reads this output through a pipe
            // sees the line at once.
            std::cout << "fizzmarrow-server metrics on http://" << metricsHttp->address << ":" << metricsFront->port()
                      << "/metrics" << std::endl;
        }
        // Printed after start(), so the line tells a waiting script that the address is being
        // served.
        std::cout << "fizzmarrow-server listening on " << (http.certificateFile.empty() ? "http://" : "https://")
                  << http.address << ":" << front.port() << std::endl;
        int received = 0;
        // The main thread sleeps here for the service's whole life. Which of the two signals came
        // makes no difference. Both stay blocked afterwards, so a second Ctrl-C does not cut the
        // shutdown short.
        sigwait(&signals, &received);
        std::cout << "stopping" << std::endl;
        // The metrics server goes first, while the server it reports on still stands; stop() and
        // then wait() on the main one come before the return that destroys the service and the
        // storage.
        if (metricsFront) metricsFront->stop();
        front.stop();
        front.wait();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "fizzmarrow-server: " << e.what() << "\n";
        return 1;
    }
}
