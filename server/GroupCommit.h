// Durable writes from many threads share one transaction and one synced commit. On
// SQLite every commit waits for the disk, and writers on separate connections queue on
// one write lock; one writer that takes all waiting writes at once pays the disk once for
// the lot, and no write waits in a busy handler behind another. The writer is whichever
// caller finds no commit under way: it commits every write waiting then, its own among
// them, and the callers that arrived meanwhile wait for the next one.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/SqlConnection.h"

namespace server {

class GroupCommit {
  public:
    using Opener = std::function<std::unique_ptr<SqlConnection>()>;
    using Write = std::function<void(SqlConnection&)>;
    // Takes the locks of a transaction's writers (their lock keys, in no order) right
    // after it begins; nothing on a store that has one writer anyway.
    using LockKeys = std::function<void(SqlConnection&, const std::vector<std::string>&)>;
    // begin: the statement that opens a write transaction on this store.
    GroupCommit(Opener opener, std::string begin, LockKeys lockKeys = {});
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // Runs write on the writer's connection inside the next shared transaction and
    // returns once that transaction is committed. What write throws undoes write's own
    // changes only and is thrown here; a transaction that cannot begin or commit throws
    // its error to every caller in it, and none of their changes is kept.
    // lockKey names what write must hold alone across instances of the service sharing
    // the store (a player), for LockKeys.
    void run(const Write& write, const std::string& lockKey = {});

  private:
    struct Job {
        const Write* write;
        const std::string* lockKey;
        std::exception_ptr error;
        bool done = false;
    };
    void commit(const std::vector<Job*>& batch);

    Opener opener_;
    std::string begin_;
    LockKeys lockKeys_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<Job*> waiting_;
    bool committing_ = false;
    std::unique_ptr<SqlConnection> connection_;  // the committing caller's alone; opened at the first write
};

}  // namespace server
