/*
 * Measures frames as differences of the calling thread's CPU clock and ranks the stored times on
 * demand; the process totals come straight from getrusage.
 */
#include "platform/core/FrameStats.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace {
// CPU time of the calling thread: what a frame cost, whatever else the machine runs.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
}  // namespace

void FrameStats::beginFrame() { startMs_ = threadCpuMs(); }

// Must run on the thread that called beginFrame, since each thread has its own CPU clock.
void FrameStats::endFrame() { frameMs_.push_back(static_cast<float>(threadCpuMs() - startMs_)); }

double FrameStats::percentileMs(double p) const {
    if (frameMs_.empty()) return 0.0;
    // A copy, because nth_element reorders it and lastMs needs frameMs_ in arrival order.
    std::vector<float> sorted = frameMs_;
    // Nearest rank, zero-based: with 10 frames, p = 95 gives ceil(9.5) - 1 = 9, the slowest; p = 0
    // gives -1, clamped to 0.
    const auto rank = static_cast<std::size_t>(std::clamp(
        std::ceil(p / 100.0 * static_cast<double>(sorted.size())) - 1.0, 0.0, static_cast<double>(sorted.size() - 1)));
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(rank), sorted.end());
    return sorted[rank];
}

double FrameStats::cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// A high-water mark, so it does not fall when memory is freed.
long FrameStats::peakResidentKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace engine
