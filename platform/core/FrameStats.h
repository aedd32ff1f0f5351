// What a run cost, for the benchmarks: the CPU time of each frame on the thread that
// runs it (so other work on a busy machine does not show as slow frames), the
// process's CPU time and its resident memory.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class FrameStats {
  public:
    void beginFrame();
    void endFrame();
    std::size_t frames() const { return frameMs_.size(); }
    double lastMs() const { return frameMs_.empty() ? 0.0 : frameMs_.back(); }
    // A frame measured elsewhere.
    void add(double ms) { frameMs_.push_back(static_cast<float>(ms)); }
    // The p-th percentile (0..100) of the frame times, in milliseconds; 0 without frames.
    double percentileMs(double p) const;

    // Seconds of CPU this process has used, user and system.
    static double cpuSeconds();
    // The most memory this process has held resident, in kilobytes.
    static long peakResidentKb();

  private:
    double startMs_ = 0.0;
    std::vector<float> frameMs_;
};

}  // namespace engine
