// The floor the durable POST is measured against: one thread inserting withdrawal rows
// into a store the service made, one transaction and one synced commit per row, with the
// service's own journal settings. Prints "ROWS_PER_SECOND P99_MS".
//   floor_sqlite_commit_loop STORE_FILE SECONDS
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

bool run(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    std::fprintf(stderr, "floor_sqlite_commit_loop: %s\n", error ? error : "unknown error");
    sqlite3_free(error);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: floor_sqlite_commit_loop STORE_FILE SECONDS\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK) {
        std::fprintf(stderr, "floor_sqlite_commit_loop: cannot open %s\n", argv[1]);
        return 1;
    }
    // In WAL mode FULL syncs the log at every commit, where NORMAL would not, and that sync is the
    // cost being measured.
    if (!run(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL")) return 1;
    const char* insert =
        "INSERT INTO withdrawals (id, game, transaction_hash, email, network, wallet_address, unity_id, "
        "wei_requested, amount_key, status, pending_on, snapshot, created_at, updated_at, version, source) "
        "VALUES (?, 'Fizzmarrow', NULL, 'bench@example.com', 'LTC', 'LZx9vUQzq4tYxJ7pWkcR2mN8bH3sD5fG6a', ?, ?, ?, "
        "'pending', 0, ?, 0, 0, 0, 'game')";
    sqlite3_stmt* statement = nullptr;
    // sqlite3_open creates a missing file, so a store without the withdrawals table is first
    // noticed here.
    if (sqlite3_prepare_v2(db, insert, -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor_sqlite_commit_loop: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    // About the size of the snapshot a game sends with its request.
    const std::string snapshot = "{\"LTC_AMOUNT\":\"" + std::string(24, 'x') + "\"}";
    using Clock = std::chrono::steady_clock;
    // Fractions of a second work; text that is not a number gives 0, no rows and exit status 1.
    const auto end = Clock::now() + std::chrono::duration<double>(std::atof(argv[2]));
    std::vector<double> millis;
    const unsigned runTag = std::random_device{}();  // rows of an earlier run on the same store stay apart
    for (long n = 0; Clock::now() < end; ++n) {
        auto start = Clock::now();
        char id[32], unity[16], amount[24];
        // Eight hex digits of run tag and sixteen of row number make 24 characters.
        std::snprintf(id, sizeof id, "%08x%016lx", runTag, static_cast<unsigned long>(n));
        // Rows cycle through 64 ids: n = 65 gives 1800000001 again.
        std::snprintf(unity, sizeof unity, "%ld", 1800000000 + n % 64);
        // n = 5 gives 1.00000005, so amounts differ for the first 100,000,000 rows.
        std::snprintf(amount, sizeof amount, "1.%08ld", n % 100000000);
        // Takes the write lock now rather than at the insert.
        if (!run(db, "BEGIN IMMEDIATE")) return 1;
        sqlite3_bind_text(statement, 1, id, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, unity, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 3, amount, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 4, amount, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 5, snapshot.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(statement) != SQLITE_DONE) {
            std::fprintf(stderr, "floor_sqlite_commit_loop: %s\n", sqlite3_errmsg(db));
            return 1;
        }
        // A statement that has been stepped must be reset before the next row can bind to it.
        sqlite3_reset(statement);
        if (!run(db, "COMMIT")) return 1;
        millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    // Finalized first, because sqlite3_close refuses a connection with live statements.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (millis.empty()) return 1;
    double seconds = 0;
    // The rate divides by the summed row times, not by the time the loop ran.
    for (double m : millis) seconds += m / 1000;
    // The percentile is picked by position: 200 rows give index 198, a single row index 0.
    std::sort(millis.begin(), millis.end());
    std::printf("%.0f %.2f\n", static_cast<double>(millis.size()) / seconds,
                millis[std::min(millis.size() - 1, millis.size() * 99 / 100)]);
    return 0;
}
