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
    : opener_(std::move(opener)),
      begin_(std::move(begin)),
      lockKeys_(std::move(lockKeys)),
      thread_([this] { loop(); }) {}

GroupCommit::~GroupCommit() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_one();
    thread_.join();
}

void GroupCommit::run(const Write& write, const std::string& lockKey) {
    Job job{&write, &lockKey, nullptr};
    std::unique_lock lock(mutex_);
    waiting_.push_back(&job);
    if (waiting_.size() == 1) work_.notify_one();
    done_.wait(lock, [&] { return job.done; });
    if (job.error) std::rethrow_exception(job.error);
}

void GroupCommit::loop() {
    std::vector<Job*> batch;
    std::unique_lock lock(mutex_);
    for (;;) {
        // Writes already waiting are committed before the writer stops.
        work_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        std::size_t take = std::min(waiting_.size(), kMostPerCommit);
        batch.assign(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(take));
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(take));
        lock.unlock();
        commit(batch);
        lock.lock();
        for (Job* job : batch) job->done = true;
        done_.notify_all();
    }
}

void GroupCommit::commit(const std::vector<Job*>& batch) {
    try {
        if (!connection_) connection_ = opener_();
        SqlConnection& c = *connection_;
        c.execute(begin_);
        try {
            if (lockKeys_) {
                std::vector<std::string> keys;
                for (const Job* job : batch)
                    if (!job->lockKey->empty()) keys.push_back(*job->lockKey);
                if (!keys.empty()) lockKeys_(c, keys);
            }
            for (Job* job : batch) {
                // A savepoint per write: one that fails leaves the others' rows in place.
                c.execute("SAVEPOINT one_write");
                try {
                    (*job->write)(c);
                    c.execute("RELEASE one_write");
                } catch (...) {
                    job->error = std::current_exception();
                    c.execute("ROLLBACK TO one_write; RELEASE one_write");
                }
            }
            c.execute("COMMIT");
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
