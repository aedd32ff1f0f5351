// Durable writes from many threads share one transaction and one synced commit. On
// SQLite every commit waits for the disk, and writers on separate connections queue on
// one write lock; one writer that takes all waiting writes at once pays the disk once for
// the lot, and no write waits in a busy handler behind another. The writer is whichever
// caller finds no commit under way: it commits every write waiting then, its own among
// them, and the callers that arrived meanwhile wait for the next one, whose writer it
// names as it finishes. Each caller sleeps until it is woken for its own answer or its
// turn to commit, never to look and sleep again. The writer borrows
// a connection of the store's pool for the commit, so the store opens no more connections
// than it was given. What a commit leaves for later (SQLite's checkpoint) is done on a
// thread of its own beside the next commits, so that no caller waits for it. On a store
// that takes statements together (a server: PostgreSQL), each statement of a commit is a
// round trip: there the writes of different lock keys run in step, each on its caller's
// thread (asleep anyway), and what they ask at each step goes to the server at once.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "server/SqlConnection.h"

namespace server {

class GroupCommit {
  public:
    using Write = std::function<void(SqlConnection&)>;
    // Runs its argument with a connection of the store's pool, handed back afterwards.
    using Borrow = std::function<void(const std::function<void(SqlConnection&)>&)>;
    // Takes the locks of a transaction's writers (their lock keys, in no order) right
    // after it begins; nothing on a store that has one writer anyway.
    using LockKeys = std::function<void(SqlConnection&, const std::vector<std::string>&)>;
    // Runs what a commit left for later (SqlConnection::tidy) on a connection of the pool.
    using Tidy = std::function<void()>;
    // begin: the statement that opens a write transaction on this store.
    GroupCommit(Borrow borrow, std::string begin, Tidy tidy, LockKeys lockKeys = {});
    // Waits for a tidying under way.
    ~GroupCommit();
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // Runs write on the writer's connection inside the next shared transaction and
    // returns once that transaction is committed. What write throws undoes write's own
    // changes only and is thrown here; a transaction that cannot begin or commit throws
    // its error to every caller in it, and none of their changes is kept. Any write may
    // run twice, its first run undone (a batch in which one throws runs again), so it
    // does nothing but its statements and setting what it returns.
    // lockKey names what write must hold alone across instances of the service sharing
    // the store (a player), for LockKeys. sharedKeys name what else write reads and then
    // writes that writes of other lock keys may too (a payee's day total): writes that
    // share one never run in step, so that the second sees the first's rows.
    void run(const Write& write, const std::string& lockKey = {}, const std::vector<std::string>& sharedKeys = {});

  private:
    struct Together;
    struct Job {
        const Write* write;
        const std::string* lockKey;
        const std::vector<std::string>* sharedKeys;
        std::exception_ptr error;
        bool done = false;  // set before wake is released: committed, or failed
        // Released for each of: run the write beside the others of the commit (together
        // set), then done, or this caller commits next.
        std::binary_semaphore wake{0};
        // Set with done: the callers of the same commit this one wakes in turn.
        std::array<Job*, 2> passOn{};
        Together* together = nullptr;
    };
    using Clock = std::chrono::steady_clock;
    void lead(Job& self);
    // The next writer, out of the queue, or none (and no commit under way); mutex_ held.
    Job* nameNext();
    // Wakes a commit's callers (self aside) as a tree: each woken caller wakes two more.
    static void wakeBatch(const std::vector<Job*>& batch, const Job& self);
    static void passOnWake(const Job& job);
    // Holds a writer a moment for the callers the last commit answered (mutex_ held).
    void gather(std::unique_lock<std::mutex>& lock);
    // What the commit left for later. self: the writer's own job, whose write runs on
    // the writer's thread.
    SqlConnection::Tidying commit(const std::vector<Job*>& batch, const Job& self);
    void commitOn(SqlConnection& c, const std::vector<Job*>& batch, const Job& self);
    // One run of the batch in one transaction, each write in a savepoint of its own or
    // none; false when a write threw without one, and nothing of the run is kept.
    bool attempt(SqlConnection& c, const std::vector<Job*>& batch, bool savepoints, const Job& self);
    // Runs the writes of jobs (of different lock keys) each on its caller's thread, in
    // step: what they ask of the store at each step goes in one round trip. False when
    // one threw.
    static bool runTogether(SqlConnection& c, const std::vector<Job*>& jobs);
    // On a caller's thread: its write, on the connection that sends with the others'.
    static void runBeside(Job& job);
    // Hands the tidying to the tidying thread and returns at once.
    void tidySoon();
    // Tidies on this thread once the tidying thread is idle, while no commit runs.
    void tidyNow();
    void tidyLoop();
    void runTidy() noexcept;

    Borrow borrow_;
    std::string begin_;
    Tidy tidy_;
    LockKeys lockKeys_;
    std::mutex mutex_;
    std::vector<Job*> waiting_;
    // A writer is at work, or has been named and is waking: newcomers wait.
    bool committing_ = false;
    std::condition_variable gathered_;
    std::size_t gatherFor_ = 0;   // while a writer gathers: how many it waits for
    std::size_t lastBatch_ = 0;   // how many callers the last commit answered,
    Clock::time_point lastEnd_;   // when it ended
    Clock::duration lastTook_{};  // and how long it took

    std::mutex tidyMutex_;
    std::condition_variable tidyChanged_;
    bool tidyAsked_ = false;
    bool tidyRunning_ = false;
    bool stopping_ = false;
    std::thread tidier_;  // started when first asked: a store that is only read needs none
};

}  // namespace server
