/*
 * Keeps a token bucket per key and takes a token for each lookup that found nothing. The caller
 * builds the key with keyOf, asks allows before the lookup and reports to missed after it, so
 * successful lookups cost nothing. Both calls bring the bucket up to date through refill under one
 * mutex.
 */
#include "server/MissLimiter.h"

#include <algorithm>

namespace server {

namespace {

// Past this many addresses the full buckets (nobody near the limit) are dropped.
constexpr std::size_t kPruneAbove = 100000;

constexpr std::size_t kDroppedDigits = 2;
constexpr std::size_t kLinkPrefix = 2;

}  // namespace

// "1700000123" is counted under "player 17000001" and "ab12cd" under "link ab", each after the
// address. Numbers of one or two digits share an empty prefix, and an empty identifier counts as a
// link.
std::string MissLimiter::keyOf(std::string_view address, std::string_view identifier) {
    const bool digits = !identifier.empty() && identifier.find_first_not_of("0123456789") == std::string_view::npos;
    const std::size_t kept = digits ? (identifier.size() > kDroppedDigits ? identifier.size() - kDroppedDigits : 0)
                                    : std::min(identifier.size(), kLinkPrefix);
    std::string key(address);
    key += digits ? " player " : " link ";
    key += identifier.substr(0, kept);
    return key;
}

// The caller must hold mutex_, and use the returned reference before letting it go, since a later
// call may erase the bucket.
MissLimiter::Bucket& MissLimiter::refill(const std::string& address, std::int64_t nowMillis) {
    if (buckets_.size() > kPruneAbove) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            double tokens = it->second.tokens + static_cast<double>(nowMillis - it->second.at) * perMinute_ / 60000.0;
            // Dropping a full bucket loses nothing, because a key seen anew starts full.
            it = tokens >= perMinute_ ? buckets_.erase(it) : std::next(it);
        }
    }
    auto [it, added] = buckets_.try_emplace(address, Bucket{static_cast<double>(perMinute_), nowMillis});
    Bucket& b = it->second;
    // At 30 a minute, 4000 ms bring back 2 tokens. A clock that stepped back changes nothing until
    // it passes the stored time.
    if (!added && nowMillis > b.at) {
        b.tokens =
            std::min<double>(perMinute_, b.tokens + static_cast<double>(nowMillis - b.at) * perMinute_ / 60000.0);
        b.at = nowMillis;
    }
    return b;
}

bool MissLimiter::allows(const std::string& address, std::int64_t nowMillis) {
    if (perMinute_ <= 0) return true;
    std::lock_guard lock(mutex_);
    return refill(address, nowMillis).tokens >= 1;
}

void MissLimiter::missed(const std::string& address, std::int64_t nowMillis) {
    if (perMinute_ <= 0) return;
    std::lock_guard lock(mutex_);
    Bucket& b = refill(address, nowMillis);
    // Stops at 0, so misses beyond the limit do not lengthen the wait for the next token.
    b.tokens = std::max(0.0, b.tokens - 1);
}

}  // namespace server
