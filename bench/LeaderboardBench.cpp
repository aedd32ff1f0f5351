// The leaderboard's reads at a million entries against the same reads of an empty
// board, through the service on loopback as the game and the web page make them: the
// top 50 and the top 50 with the own row (target for both: p99 at most twice the empty
// board's) of a player far down the board (the rank is the costly part). On SQLite, and on
// PostgreSQL when FZ_BENCH_POSTGRES holds a postgresql:// address of an empty database
// (tools/bench.d/61-leaderboard-postgres.sh makes one; FZ_BENCH_SKIP_SQLITE skips SQLite).
#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "server/SqlConnection.h"
#include "tests/support/ServiceOnLoopback.h"

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;

constexpr int kEntries = 1000000;
constexpr int kRequests = 3000;
constexpr long long kSpacingMillis = 120LL * 86400000 / kEntries;
const std::string kGame = "Fizzmarrow";

// A million players with random best levels and distinct times spread over 120 days
// (a board some months old: a million players do not all reach their best within the
// same quarter of an hour), in one statement each.
void fill(server::SqlConnection& c, bool postgres, const std::string& board) {
    const std::string series = postgres ? "SELECT i FROM generate_series(1, " + std::to_string(kEntries) + ") AS n(i)"
                                        : "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                              std::to_string(kEntries) + ") SELECT i FROM n";
    const std::string random = postgres ? "floor(random() * 51)::bigint" : "abs(random()) % 51";
    c.execute("BEGIN");
    c.execute("INSERT INTO board_players (game, unity_id, name, secret_hash, created_at, updated_at) SELECT '" + kGame +
              "', CAST(1000000000 + i AS TEXT), 'Player ' || CAST(i AS TEXT), 'x', 0, 0 FROM (" + series + ") s");
    c.execute("INSERT INTO board_entries (game, unity_id, board, name, score, reached_at) SELECT '" + kGame +
              "', CAST(1000000000 + i AS TEXT), '" + board + "', 'Player ' || CAST(i AS TEXT), " + random +
              ", CAST(i AS BIGINT) * " + std::to_string(kSpacingMillis) + " FROM (" + series + ") s");
    c.execute(
        "INSERT INTO board_counts (game, board, score, entries) SELECT game, board, score, COUNT(*) "
        "FROM board_entries WHERE board = '" +
        board + "' GROUP BY game, board, score");
    c.execute(
        "INSERT INTO board_day_counts (game, board, score, day, entries) SELECT game, board, score, "
        "reached_at / 86400000, COUNT(*) FROM board_entries WHERE board = '" +
        board + "' GROUP BY game, board, score, reached_at / 86400000");
    c.execute("COMMIT");
    // As autovacuum would have it on a board that old: statistics, and PostgreSQL's
    // visibility map, which lets its counts read the index alone.
    c.execute(postgres ? "VACUUM ANALYZE" : "ANALYZE");
}

struct Figures {
    double p50 = 0, p99 = 0;
};

// One keep-alive connection to the service.
class Client {
  public:
    explicit Client(std::uint16_t port) : socket_(io_) { socket_.connect({asio::ip::make_address("127.0.0.1"), port}); }
    // Microseconds for one GET and its whole reply.
    double get(const std::string& target) {
        http::request<http::string_body> req{http::verb::get, target, 11};
        req.set(http::field::host, "127.0.0.1");
        auto start = std::chrono::steady_clock::now();
        http::write(socket_, req);
        http::response<http::string_body> res;
        http::read(socket_, buffer_, res);
        auto us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        if (res.result_int() != 200) {
            std::fprintf(stderr, "%s answered %u\n", target.c_str(), res.result_int());
            std::exit(1);
        }
        return us;
    }

  private:
    asio::io_context io_;
    asio::ip::tcp::socket socket_;
    boost::beast::flat_buffer buffer_;
};

Figures figuresOf(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 99 / 100]};
}

// The two reads taken in turns, so that whatever else the machine does weighs on both alike.
std::pair<Figures, Figures> measure(std::uint16_t port, const std::string& a, const std::string& b) {
    Client client(port);
    std::vector<double> first, second;
    for (int i = 0; i < kRequests + 100; ++i) {
        double ta = client.get(a), tb = client.get(b);
        if (i < 100) continue;  // the first ones warm the caches
        first.push_back(ta);
        second.push_back(tb);
    }
    return {figuresOf(first), figuresOf(second)};
}

void run(const char* store, testsupport::ServiceOnLoopback& service, server::SqlConnection& raw, bool postgres) {
    auto t0 = std::chrono::steady_clock::now();
    fill(raw, postgres, "Million");
    auto filled = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s: %d entries stored in %.1f s\n", store, kEntries, filled);
    const std::uint16_t port = service.port();
    const std::string last = std::to_string(1000000000 + kEntries);  // some player far down the board
    struct Row {
        const char* what;
        std::string empty, full;
    } rows[] = {
        {"top 50", "/leaderboards/Fizzmarrow/Empty?top=50", "/leaderboards/Fizzmarrow/Million?top=50"},
        {"top 50 + own row", "/leaderboards/Fizzmarrow/Empty?top=50&player=" + last,
         "/leaderboards/Fizzmarrow/Million?top=50&player=" + last},
    };
    for (const auto& r : rows) {
        auto [e, f] = measure(port, r.empty, r.full);
        std::printf("%s %-18s empty p50 %7.0f us p99 %7.0f us | 1M p50 %7.0f us p99 %7.0f us | p99 ratio %.2f%s\n",
                    store, r.what, e.p50, e.p99, f.p50, f.p99, f.p99 / e.p99,
                    f.p99 <= 2 * e.p99 ? "  (target <= 2: met)" : "  (target <= 2: MISSED)");
    }
}

// The service answers only the boards it is given.
server::ServiceOptions benchOptions() {
    server::ServiceOptions o;
    o.leaderboards.boards = {"Empty", "Million"};
    return o;
}

}  // namespace

int main() {
    if (!std::getenv("FZ_BENCH_SKIP_SQLITE")) {
        testsupport::ServiceOnLoopback service(benchOptions());
        auto raw = server::openSqlite(service.storePath());
        run("SQLite", service, *raw, false);
    }
    if (const char* pg = std::getenv("FZ_BENCH_POSTGRES"); pg && *pg) {
        testsupport::ServiceOnLoopback service(benchOptions(), pg);
        auto raw = server::openPostgres(pg);
        run("PostgreSQL", service, *raw, true);
    }
    return 0;
}
