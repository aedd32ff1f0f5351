#include "server/GroupCommit.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace server {

namespace {

// Enough to cover every storage thread at once with room to spare; a longer queue waits
// for the next commit.
constexpr std::size_t kMostPerCommit = 512;

}  // namespace

GroupCommit::GroupCommit(Borrow borrow, std::string begin, Tidy tidy, LockKeys lockKeys)
    : borrow_(std::move(borrow)), begin_(std::move(begin)), tidy_(std::move(tidy)), lockKeys_(std::move(lockKeys)) {}

void GroupCommit::run(const Write& write, const std::string& lockKey) {
    Job job{&write, &lockKey, nullptr};
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(&job);
        first = !committing_;
        committing_ = true;
    }
    if (first) {
        lead(job);
    } else {
        job.wake.acquire();
        if (!job.done) lead(job);  // named the next writer
    }
    if (job.error) std::rethrow_exception(job.error);
}

// Commits what waits now (self first among it) and wakes each caller in the batch, then
// the next writer if more came meanwhile. A caller goes on (and its Job goes) as soon as
// it is woken, so nothing of a Job is touched after its wake. What the commit left for
// later is done last, while the next writer commits: only this caller waits for it.
void GroupCommit::lead(Job& self) {
    std::vector<Job*> batch;
    {
        std::lock_guard lock(mutex_);
        std::size_t take = std::min(waiting_.size(), kMostPerCommit);
        batch.assign(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(take));
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(take));
    }
    const bool tidyingDue = commit(batch);
    Job* next = nullptr;
    {
        std::lock_guard lock(mutex_);
        for (Job* j : batch) j->done = true;
        if (waiting_.empty())
            committing_ = false;
        else
            next = waiting_.front();
    }
    for (Job* j : batch)
        if (j != &self) j->wake.release();
    if (next) next->wake.release();
    if (tidyingDue && tidy_) {
        try {
            tidy_();
        } catch (...) {
            // Left for the next commit to ask again; this caller's write is committed.
        }
    }
}

bool GroupCommit::commit(const std::vector<Job*>& batch) {
    bool tidyingDue = false;
    try {
        borrow_([&](SqlConnection& c) {
            commitOn(c, batch);
            tidyingDue = c.tidyingDue();
        });
    } catch (...) {
        auto error = std::current_exception();
        for (Job* job : batch)
            if (!job->error) job->error = error;
    }
    return tidyingDue;
}

void GroupCommit::commitOn(SqlConnection& c, const std::vector<Job*>& batch) {
    // As queries, so that a connection that keeps its statements prepares these once.
    c.query(begin_, {});
    try {
        if (lockKeys_) {
            std::vector<std::string> keys;
            for (const Job* job : batch)
                if (!job->lockKey->empty()) keys.push_back(*job->lockKey);
            if (!keys.empty()) lockKeys_(c, keys);
        }
        for (Job* job : batch) {
            // A savepoint per write: one that fails leaves the others' rows in place.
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
        try {
            c.execute("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

}  // namespace server
