#include "server/StoreFigures.h"

namespace server {

namespace {

// From a cached read on a warm SQLite page (tens of microseconds) to the 2 s a statement
// may wait for a lock before it is refused.
Histogram& calls() {
    static Histogram histogram(
        {0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5});
    return histogram;
}

// Powers of two up to the most a commit takes.
Histogram& commits() {
    static Histogram histogram({1, 2, 4, 8, 16, 32, 64, 128, 256, 512});
    return histogram;
}

}  // namespace

void StoreFigures::callTook(std::chrono::steady_clock::duration took) {
    calls().observe(std::chrono::duration<double>(took).count());
}

void StoreFigures::committed(std::size_t requests) { commits().observe(static_cast<double>(requests)); }

const Histogram& StoreFigures::callSeconds() { return calls(); }

const Histogram& StoreFigures::commitSizes() { return commits(); }

}  // namespace server
