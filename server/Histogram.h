// A histogram for the metrics scrape: how many observations fell at or below each bound,
// their count and their sum. Observing is a few relaxed atomic adds, so the store's
// threads can record every call without a lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace server {

class Histogram {
  public:
    // The upper bounds of the buckets, ascending; one more bucket takes the rest.
    explicit Histogram(std::vector<double> upperBounds);

    void observe(double value);

    struct Snapshot {
        std::vector<double> upperBounds;
        // Observations at or below each bound (cumulative, as the text format counts them).
        std::vector<std::uint64_t> atOrBelow;
        std::uint64_t count = 0;
        double sum = 0;
    };
    // Read while others observe: each figure is exact, the set of them may be a few
    // observations apart, and count is never below the last bucket.
    [[nodiscard]] Snapshot snapshot() const;

  private:
    std::vector<double> upperBounds_;
    std::unique_ptr<std::atomic<std::uint64_t>[]> buckets_;  // one a bound, then the rest
    std::atomic<double> sum_{0};
};

}  // namespace server
