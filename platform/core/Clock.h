// The injectable sources of the outside world: the frame clock, the local wall
// clock and the uniform random integer range.
#pragma once

#include <cstdint>
#include <functional>
#include <random>

namespace engine {

struct LocalDateTime {
    int year = 1970;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59
    std::int64_t unixSeconds = 0;

    // The local date and time of a Unix time, in this machine's time zone.
    static LocalDateTime fromUnix(std::int64_t unixSeconds);
};

class WallClock {
  public:
    LocalDateTime now() const;
    // Tests set a source; an empty function goes back to the real clock.
    void setSource(std::function<LocalDateTime()> source) { source_ = std::move(source); }

  private:
    std::function<LocalDateTime()> source_;
};

// Seconds from a monotonic clock; the real loop measures its frames with it.
class FrameClock {
  public:
    double seconds() const;
    void setSource(std::function<double()> source) { source_ = std::move(source); }

  private:
    std::function<double()> source_;
};

class Random {
  public:
    Random();
    void seed(std::uint32_t seed) { engine_.seed(seed); }
    // A uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // A uniform float in [minInclusive, maxInclusive].
    float range(float minInclusive, float maxInclusive);
    // Tests may replace the integer range by a function of their own.
    void setSource(std::function<int(int, int)> source) { source_ = std::move(source); }

  private:
    std::mt19937 engine_;
    std::function<int(int, int)> source_;
};

}  // namespace engine
