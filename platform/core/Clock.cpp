/*
 * Gives local time, a running count of seconds and random numbers. A source that has been set
 * answers in place of the system, except for random floats, which always come from the engine.
 */
#include "platform/core/Clock.h"

#include <chrono>
#include <ctime>

namespace engine {

LocalDateTime LocalDateTime::fromUnix(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalDateTime d;
    // tm counts years from 1900 and months from 0, so 124 and 0 mean January 2024.
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.unixSeconds = unixSeconds;
    return d;
}

LocalDateTime WallClock::now() const {
    if (source_) return source_();
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return LocalDateTime::fromUnix(secs.count());
}

double FrameClock::seconds() const {
    if (source_) return source_();
    using namespace std::chrono;
    // The steady clock never goes back, but its zero is arbitrary: only differences mean
    // something.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Random::Random() : engine_(std::random_device{}()) {}

int Random::range(int minInclusive, int maxExclusive) {
    if (source_) return source_(minInclusive, maxExclusive);
    // An empty range would break the distribution's precondition.
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes its upper bound, so range(0, 3) draws from 0 to 2.
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(engine_);
}

float Random::range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<float> dist(minInclusive, maxInclusive);
    return dist(engine_);
}

}  // namespace engine
