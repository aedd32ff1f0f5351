/*
 * Counts each value in a single bucket and leaves the adding up into cumulative figures to the
 * snapshot, so observing stays cheap.
 */
#include "server/Histogram.h"

#include <algorithm>

namespace server {

Histogram::Histogram(std::vector<double> upperBounds)
    : upperBounds_(std::move(upperBounds)),
      buckets_(std::make_unique<std::atomic<std::uint64_t>[]>(upperBounds_.size() + 1)) {}

void Histogram::observe(double value) {
    // Finds the first bound not below value: with bounds 1 and 5, 5 gives index 1 and 7 gives 2,
    // the extra bucket.
    const auto bucket = std::lower_bound(upperBounds_.begin(), upperBounds_.end(), value) - upperBounds_.begin();
    buckets_[static_cast<std::size_t>(bucket)].fetch_add(1, std::memory_order_relaxed);
    sum_.fetch_add(value, std::memory_order_relaxed);
}

Histogram::Snapshot Histogram::snapshot() const {
    Snapshot s;
    s.upperBounds = upperBounds_;
    std::uint64_t running = 0;
    for (std::size_t i = 0; i < upperBounds_.size(); ++i) {
        running += buckets_[i].load(std::memory_order_relaxed);
        s.atOrBelow.push_back(running);
    }
    // Built on running, not on fresh loads, so concurrent observes cannot make it smaller than the
    // last cumulative figure.
    s.count = running + buckets_[upperBounds_.size()].load(std::memory_order_relaxed);
    s.sum = sum_.load(std::memory_order_relaxed);
    return s;
}

}  // namespace server
