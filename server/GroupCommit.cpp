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

GroupCommit::GroupCommit(Opener opener, std::string begin, LockKeys lockKeys)
    : opener_(std::move(opener)), begin_(std::move(begin)), lockKeys_(std::move(lockKeys)) {}

void GroupCommit::run(const Write& write, const std::string& lockKey) {
    Job job{&write, &lockKey, nullptr};
    std::vector<Job*> batch;
    std::unique_lock lock(mutex_);
    waiting_.push_back(&job);
    while (!job.done) {
        if (committing_) {
            done_.wait(lock);
            continue;
        }
        committing_ = true;
        std::size_t take = std::min(waiting_.size(), kMostPerCommit);
        batch.assign(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(take));
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(take));
        lock.unlock();
        commit(batch);
        lock.lock();
        for (Job* j : batch) j->done = true;
        committing_ = false;
        done_.notify_all();
    }
    if (job.error) std::rethrow_exception(job.error);
}

void GroupCommit::commit(const std::vector<Job*>& batch) {
    try {
        if (!connection_) connection_ = opener_();
        SqlConnection& c = *connection_;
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
    } catch (...) {
        auto error = std::current_exception();
        for (Job* job : batch)
            if (!job->error) job->error = error;
        if (connection_ && !connection_->healthy()) connection_.reset();
    }
}

}  // namespace server
