// What the service answered, counted: replies by status, refusals by reason, errors by
// kind. Counted in memory on every thread and added to the store's totals now and then,
// so that `admin stats` shows the sum over every instance that shares the store.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "server/HttpServer.h"
#include "server/Storage.h"

namespace server {

class RequestStats final : public HttpObserver {
  public:
    // Any thread, the network threads among them: a reply costs one atomic increment,
    // a refusal or an error also a short lock.
    void replied(const HttpRequest* request, const HttpResponse& response) override;
    void failed(std::string_view kind) override;

    // Adds what was counted since the last call to the store's totals; what cannot be
    // written is kept for the next call. Returns false when the store refused.
    bool flushTo(Storage& storage);

    // The counter name of a refusal: its text with every number written as "N", so that
    // "below the minimum of 0.001 LTC" is one reason whatever the amount. A refusal's
    // text never quotes what the client sent (only figures and the store's network
    // names), so no personal data is counted.
    static std::string reasonOf(std::string_view text);

    // Every refusal ("refusal 422 ...") and error ("error store") counted since the start,
    // whatever was flushed: the metrics scrape wants counters that only grow.
    [[nodiscard]] std::map<std::string, std::int64_t> sinceStart() const;

  private:
    // Reasons (and error kinds) a run counts before new reasons are counted as one "(other)".
    static constexpr std::size_t kReasonLimit = 256;
    // One set of status counters per few threads: the network threads count every reply,
    // and one shared counter of 200s would be a cache line they all write (4-5 % of the
    // cached GET's rate, measured).
    static constexpr std::size_t kShards = 16;
    struct alignas(64) Shard {
        std::array<std::atomic<std::int64_t>, 600> statuses{};
    };
    std::array<Shard, kShards> shards_{};
    mutable std::mutex mutex_;
    std::map<std::string, std::int64_t> pending_;     // counter name -> not yet in the store
    std::map<std::string, std::int64_t> sinceStart_;  // counter name -> since the start
};

}  // namespace server
