// Lookups that find nothing, counted per client address: someone trying identifiers or
// links one after another runs out of tries, a player who looks up their own does not.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class MissLimiter {
  public:
    // perMinute misses a minute, up to that many at once; 0 turns the limit off.
    explicit MissLimiter(int perMinute) : perMinute_(perMinute) {}

    // Whether the address may look up once more now.
    bool allows(const std::string& address, std::int64_t nowMillis);
    // The lookup found nothing.
    void missed(const std::string& address, std::int64_t nowMillis);

  private:
    struct Bucket {
        double tokens = 0;
        std::int64_t at = 0;
    };
    Bucket& refill(const std::string& address, std::int64_t nowMillis);

    int perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
