#include "server/GroupCommit.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "server/StoreFigures.h"

namespace server {

namespace {

// Fewer writes than this in a commit run one after the other: sending them together
// saves less than handing them to their callers' threads costs.
constexpr std::size_t kFewestTogether = 4;

// Enough to cover every storage thread at once with room to spare; a longer queue waits
// for the next commit.
constexpr std::size_t kMostPerCommit = 512;
// A writer gathers for at most this share of the last commit's time, and never longer
// than kMostGather, so a commit waits on the disk far longer than on its callers.
constexpr int kGatherShare = 2;
constexpr std::chrono::microseconds kMostGather{5000};

}  // namespace

GroupCommit::GroupCommit(Borrow borrow, std::string begin, Tidy tidy, LockKeys lockKeys)
    : borrow_(std::move(borrow)), begin_(std::move(begin)), tidy_(std::move(tidy)), lockKeys_(std::move(lockKeys)) {}

GroupCommit::~GroupCommit() {
    {
        std::lock_guard lock(tidyMutex_);
        stopping_ = true;
    }
    tidyChanged_.notify_all();
    if (tidier_.joinable()) tidier_.join();
}

void GroupCommit::run(const Write& write, const std::string& lockKey, const std::vector<std::string>& sharedKeys) {
    Job job{&write, &lockKey, &sharedKeys, nullptr};
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(&job);
        first = !committing_;
        committing_ = true;
        if (gatherFor_ != 0 && waiting_.size() >= gatherFor_) gathered_.notify_one();
    }
    if (first) {
        lead(job);
    } else {
        job.wake.acquire();
        while (job.together) {
            runBeside(job);
            job.wake.acquire();
        }
        if (job.done)
            passOnWake(job);
        else
            lead(job);  // named the next writer
    }
    if (job.error) std::rethrow_exception(job.error);
}

// Commits what waits now (self first among it), names the next writer if more came
// meanwhile, then wakes each caller in the batch. A caller goes on (and its Job goes) as
// soon as it is woken, so nothing of a Job is touched after its wake.
void GroupCommit::lead(Job& self) {
    std::vector<Job*> batch;
    {
        std::unique_lock lock(mutex_);
        gather(lock);
        // This writer's own first: a named writer left the queue when it was named.
        std::erase(waiting_, &self);
        batch.push_back(&self);
        std::size_t take = std::min(waiting_.size(), kMostPerCommit - 1);
        batch.insert(batch.end(), waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(take));
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(take));
    }
    const auto began = Clock::now();
    const SqlConnection::Tidying tidying = commit(batch, self);
    StoreFigures::committed(batch.size());
    // An overdue tidying runs before the next writer is named, the only moment no commit
    // runs beside it; the callers that came meanwhile wait for it once. Otherwise the next
    // commit begins at once, and this batch's callers are woken beside it: waking a
    // thread costs several microseconds, a whole batch's worth would hold up every commit.
    const bool overdue = tidying == SqlConnection::Tidying::kOverdue;
    Job* next = nullptr;
    {
        std::lock_guard lock(mutex_);
        for (Job* j : batch) j->done = true;
        lastBatch_ = batch.size();
        lastEnd_ = Clock::now();
        lastTook_ = lastEnd_ - began;
        if (!overdue) next = nameNext();
    }
    if (next) next->wake.release();
    wakeBatch(batch, self);
    if (!overdue) {
        if (tidying == SqlConnection::Tidying::kDue) tidySoon();
        return;
    }
    tidyNow();
    {
        std::lock_guard lock(mutex_);
        next = nameNext();
    }
    if (next) next->wake.release();
}

GroupCommit::Job* GroupCommit::nameNext() {
    if (waiting_.empty()) {
        committing_ = false;
        return nullptr;
    }
    Job* next = waiting_.front();
    waiting_.erase(waiting_.begin());
    return next;
}

void GroupCommit::wakeBatch(const std::vector<Job*>& batch, const Job& self) {
    std::vector<Job*> others;
    others.reserve(batch.size());
    for (Job* j : batch)
        if (j != &self) others.push_back(j);
    // Every pointer is set before the first wake, and a caller reads only its own.
    for (std::size_t i = 0; i < others.size(); ++i)
        for (std::size_t k = 0; k < 2; ++k)
            if (std::size_t child = 2 * i + 1 + k; child < others.size()) others[i]->passOn[k] = others[child];
    if (!others.empty()) others.front()->wake.release();
}

void GroupCommit::passOnWake(const Job& job) {
    for (Job* j : job.passOn)
        if (j) j->wake.release();
}

// Callers that are answered at once (a busy service's clients) come back with their next
// writes within a moment. A writer that commits before they are back commits the one or
// two that came during the last commit alone, and the rest wait a whole commit more: the
// commits then alternate between nearly all callers and nearly none, and most callers
// wait for two. So a writer that follows a commit at once, and finds fewer than half as
// many writes waiting as that commit took, waits for as many as it took, a small share
// of a commit's time at most. (When commits are quick, the next writes are mostly in
// before the last commit ends, and waiting would only add to their time.)
void GroupCommit::gather(std::unique_lock<std::mutex>& lock) {
    const auto now = Clock::now();
    if (waiting_.size() * 2 >= lastBatch_ || now - lastEnd_ > lastTook_) return;
    const auto most = std::min<Clock::duration>(lastTook_ / kGatherShare, kMostGather);
    gatherFor_ = lastBatch_;
    gathered_.wait_until(lock, now + most, [this] { return waiting_.size() >= gatherFor_; });
    gatherFor_ = 0;
}

SqlConnection::Tidying GroupCommit::commit(const std::vector<Job*>& batch, const Job& self) {
    auto tidying = SqlConnection::Tidying::kNone;
    try {
        borrow_([&](SqlConnection& c) {
            commitOn(c, batch, self);
            tidying = c.tidying();
        });
    } catch (...) {
        auto error = std::current_exception();
        for (Job* job : batch)
            if (!job->error) job->error = error;
    }
    return tidy_ ? tidying : SqlConnection::Tidying::kNone;
}

void GroupCommit::tidySoon() {
    std::lock_guard lock(tidyMutex_);
    if (stopping_) return;
    tidyAsked_ = true;
    if (!tidier_.joinable()) tidier_ = std::thread([this] { tidyLoop(); });
    tidyChanged_.notify_all();
}

void GroupCommit::tidyNow() {
    {
        // Not behind the tidying thread's pass: the next commit asks again, and by then
        // that pass is done, since an overdue store asks the thread for no more.
        std::lock_guard lock(tidyMutex_);
        tidyAsked_ = false;  // done here, or by this commit's successor
        if (tidyRunning_) return;
        tidyRunning_ = true;
    }
    runTidy();
    {
        std::lock_guard lock(tidyMutex_);
        tidyRunning_ = false;
    }
    tidyChanged_.notify_all();
}

void GroupCommit::tidyLoop() {
    std::unique_lock lock(tidyMutex_);
    for (;;) {
        tidyChanged_.wait(lock, [this] { return stopping_ || (tidyAsked_ && !tidyRunning_); });
        if (stopping_) return;
        tidyAsked_ = false;
        tidyRunning_ = true;
        lock.unlock();
        runTidy();
        lock.lock();
        tidyRunning_ = false;
        tidyChanged_.notify_all();
    }
}

void GroupCommit::runTidy() noexcept {
    try {
        tidy_();
    } catch (...) {
        // Asked again by the next commit; every write it follows is committed already.
    }
}

// Most writes succeed, so a batch first runs without a savepoint per write: those are
// two statements a write inside the one commit every caller waits for. A write that
// throws spoils that run: it is undone whole, and the batch runs again with each write in
// a savepoint of its own, so that the failing one leaves the others' rows in place.
void GroupCommit::commitOn(SqlConnection& c, const std::vector<Job*>& batch, const Job& self) {
    if (!attempt(c, batch, false, self)) attempt(c, batch, true, self);
}

// The writes of a commit that runs them together, and the statements they have asked
// for and wait on.
struct GroupCommit::Together {
    std::mutex mutex;
    std::condition_variable asked;  // the writer waits on it for every write to ask or end
    std::size_t running = 0;        // writes not yet ended
    struct Asked {
        SqlConnection::Sent statement;
        SqlConnection::Answer* answer;
        std::binary_semaphore* answered;
    };
    std::vector<Asked> waiting;
};

namespace {

// What a write sees as its connection while it runs beside the others of its commit:
// each statement waits for the writer to send it with theirs.
class SentWithOthers final : public SqlConnection {
  public:
    using Asked = std::function<Answer(const Sent&)>;
    explicit SentWithOthers(Asked ask) : ask_(std::move(ask)) {}
    void execute(const std::string& sql) override { query(sql, {}); }
    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params) override {
        Answer answer = ask_({&sql, &params});
        if (answer.error) std::rethrow_exception(answer.error);
        return std::move(answer.rows);
    }

  private:
    Asked ask_;
};

}  // namespace

void GroupCommit::runBeside(Job& job) {
    Together& t = *job.together;
    job.together = nullptr;
    std::binary_semaphore answered{0};
    SentWithOthers beside([&t, &answered](const SqlConnection::Sent& statement) {
        SqlConnection::Answer answer;
        {
            std::lock_guard lock(t.mutex);
            t.waiting.push_back({statement, &answer, &answered});
            t.asked.notify_one();
        }
        answered.acquire();
        return answer;
    });
    try {
        (*job.write)(beside);
    } catch (...) {
        job.error = std::current_exception();
    }
    // Told under the lock: once the writer sees the last write end, it returns and the
    // round's state is gone.
    std::lock_guard lock(t.mutex);
    --t.running;
    t.asked.notify_one();
}

bool GroupCommit::runTogether(SqlConnection& c, const std::vector<Job*>& jobs) {
    Together t;
    t.running = jobs.size();
    for (Job* job : jobs) {
        job->error = nullptr;
        job->together = &t;
        job->wake.release();
    }
    for (;;) {
        std::vector<Together::Asked> round;
        {
            std::unique_lock lock(t.mutex);
            t.asked.wait(lock, [&t] { return t.waiting.size() == t.running; });
            if (t.running == 0) break;
            round.swap(t.waiting);
        }
        std::vector<SqlConnection::Sent> statements;
        statements.reserve(round.size());
        for (const auto& a : round) statements.push_back(a.statement);
        std::vector<SqlConnection::Answer> answers;
        try {
            answers = c.sendTogether(statements);
        } catch (...) {
            answers.assign(round.size(), SqlConnection::Answer{{}, std::current_exception()});
        }
        for (std::size_t i = 0; i < round.size(); ++i) {
            *round[i].answer = std::move(answers[i]);
            round[i].answered->release();
        }
    }
    return std::none_of(jobs.begin(), jobs.end(), [](const Job* j) { return j->error != nullptr; });
}

bool GroupCommit::attempt(SqlConnection& c, const std::vector<Job*>& batch, bool savepoints, const Job& self) {
    auto rollback = [&c] {
        try {
            c.execute("ROLLBACK");
        } catch (...) {
        }
    };
    // As queries, so that a connection that keeps its statements prepares these once.
    c.query(begin_, {});
    try {
        if (lockKeys_) {
            std::vector<std::string> keys;
            for (const Job* job : batch)
                if (!job->lockKey->empty()) keys.push_back(*job->lockKey);
            if (!keys.empty()) lockKeys_(c, keys);
        }
        // Without savepoints, on a store that takes statements together: the first write
        // of each lock key runs beside the others, the rest (this writer's own, a second
        // of one player or of one shared key, which must see the first's rows) one by one
        // after them.
        std::vector<Job*> alone, together;
        if (!savepoints && c.canSendTogether()) {
            std::vector<const std::string*> lockKeys, sharedKeys;
            auto taken = [](const std::vector<const std::string*>& keys, const std::string& key) {
                return std::any_of(keys.begin(), keys.end(), [&key](const std::string* k) { return *k == key; });
            };
            for (Job* job : batch) {
                const bool seen = (!job->lockKey->empty() && taken(lockKeys, *job->lockKey)) ||
                                  std::any_of(job->sharedKeys->begin(), job->sharedKeys->end(),
                                              [&](const std::string& key) { return taken(sharedKeys, key); });
                if (job == &self || seen) {
                    alone.push_back(job);
                } else {
                    together.push_back(job);
                    lockKeys.push_back(job->lockKey);
                    for (const std::string& key : *job->sharedKeys) sharedKeys.push_back(&key);
                }
            }
        }
        if (together.size() < kFewestTogether) {
            alone = batch;
            together.clear();
        }
        if (!together.empty()) {
            if (!runTogether(c, together)) {
                for (Job* job : together) job->error = nullptr;
                rollback();
                return false;
            }
        }
        for (Job* job : alone) {
            if (!savepoints) {
                try {
                    (*job->write)(c);
                } catch (...) {
                    rollback();
                    return false;
                }
                continue;
            }
            c.query("SAVEPOINT one_write", {});
            try {
                (*job->write)(c);
                c.query("RELEASE one_write", {});
            } catch (...) {
                job->error = std::current_exception();
                c.query("ROLLBACK TO one_write", {});
                c.query("RELEASE one_write", {});
            }
        }
        c.query("COMMIT", {});
    } catch (...) {
        rollback();
        throw;
    }
    return true;
}

}  // namespace server
