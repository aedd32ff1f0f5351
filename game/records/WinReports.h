// The service credits a won level only against a level ticket it issued when the
// level started, so this is where the game keeps both sides of that: the ticket of
// the level run under way (in memory: it means nothing to a later run) and the wins
// reported with their tickets but not yet answered ("PENDING_WIN_REPORTS" in the
// store). A win's report goes into the list in the same flush as the win's credit,
// once per ticket, and leaves it only when the service has given a final answer, so
// neither a crash nor a lost reply can make the service pay a win twice or miss one.
//
// Talking to the service belongs to the backend; it binds its Courier here, and the
// board and the end panel (which sit beside the backend, not above it) go through it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Locator.h"

class WinReports {
  public:
    struct Report {
        std::string ticket;
        int level = 0;
    };

    // Who asks the service for tickets and sends the waiting reports.
    class Courier : public engine::Locator<Courier> {
      public:
        virtual ~Courier() = default;
        // Asks for the ticket of run `run`, which plays `level`; the answer goes to
        // ticketIssued. Play never waits for it.
        virtual void askTicket(std::uint64_t run, int level) = 0;
        // Sends every waiting report (one pass at a time).
        virtual void sendWaiting() = 0;
    };

    // A level run begins: the previous run's ticket is forgotten, the waiting reports
    // go out again and, with a connection (or while the first check of it is still
    // under way), a ticket for this run is asked for.
    static void levelStarted(int level);
    // The run under way (0 before the first).
    static std::uint64_t currentRun() { return run_; }
    // Keeps the ticket when run is still the run under way and plays level.
    static void ticketIssued(std::uint64_t run, int level, const std::string& ticket);
    // The run under way holds a ticket for level.
    static bool hasTicketFor(int level);

    // The stored list, oldest first. Throws engine::Error when it cannot be read: a
    // list that is guessed at could send a report twice or drop one.
    static std::vector<Report> waiting();
    // Adds the run's ticket for level to `list` (as waiting() gave it, read before
    // the credit so that an unreadable list withholds the credit rather than paying a
    // win that is never reported) and stores it without a flush: the caller's flush
    // of the credit writes both. The run's ticket is spent either way. False when the
    // run has no ticket for level.
    static bool recordWin(int level, std::vector<Report> list);
    // Takes the run's ticket for level (spent), if the run holds one: a win that is
    // paid later keeps it for its report.
    static std::optional<std::string> takeTicket(int level);
    // Adds report to `list` (read before the credit, as for recordWin) unless its
    // ticket is there already, and stores it without a flush.
    static void recordReport(const Report& report, std::vector<Report> list);
    // Takes the report of ticket out of the stored list and flushes.
    static void forget(const std::string& ticket);
    // Asks the courier, if one is bound, to send what waits.
    static void sendWaiting();

    static void resetForTests();

  private:
    static void store(const std::vector<Report>& list);

    static inline std::uint64_t run_ = 0;
    static inline int runLevel_ = 0;
    static inline std::optional<std::string> ticket_;
};
