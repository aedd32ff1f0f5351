// Lookups that find nothing, counted per client address and identifier prefix: someone
// trying identifiers or links one after another runs out of tries near them, while the
// many players behind one address (a network's NAT, a load balancer) spend no tries of
// each other's.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

class MissLimiter {
  public:
    // perMinute misses a minute, up to that many at once; 0 turns the limit off.
    explicit MissLimiter(int perMinute) : perMinute_(perMinute) {}

    // The count a miss goes to: the address and the identifier's prefix. A player's
    // identifier is the second the game was installed, so one without its last two digits
    // is a span of 100 s of installs, which a scan of identifiers walks through; a link's
    // is random, and its first two characters spread a guesser over 256 counts of its own.
    static std::string keyOf(std::string_view address, std::string_view identifier);
    // Whether a lookup under the key may find nothing once more now.
    bool allows(const std::string& key, std::int64_t nowMillis);
    // A lookup under the key found nothing.
    void missed(const std::string& key, std::int64_t nowMillis);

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
