// One engine frame with 100 scene objects that each have a trivial per-frame step
// and routines under way; and the same frame with 10 or 1,000 routines waiting on
// time, whose cost must not grow with how many wait.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {

class Ticker : public engine::Component {
  public:
    void update() override { ++ticks_; }

  private:
    long ticks_ = 0;
};

engine::Routine forever() {
    for (;;) co_await engine::Wait::seconds(0.05f);
}

engine::Routine longWait() { co_await engine::Wait::seconds(1.0e7f); }

void frameWith(engine::Engine& e, int tickers) {
    engine::Log::setEcho(false);
    for (int i = 0; i < tickers; ++i) e.createObject("o" + std::to_string(i)).addComponent<Ticker>();
}

void BM_EngineFrame(benchmark::State& state) {
    engine::Engine e;
    frameWith(e, 100);
    auto& owner = e.createObject("routines");
    for (int i = 0; i < 20; ++i) owner.startRoutine(forever());
    e.step(1.0f / 60);
    for (auto _ : state) e.step(1.0f / 60);
    state.counters["routines"] = static_cast<double>(e.routineCount());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kNanosecond);

// Nanoseconds a frame, by the number of waiting routines, for the closing comparison.
std::map<int, double>& frameCost() {
    static std::map<int, double> cost;
    return cost;
}

void BM_FrameWithWaitingRoutines(benchmark::State& state) {
    const int waiting = static_cast<int>(state.range(0));
    engine::Engine e;
    frameWith(e, 100);
    auto& owner = e.createObject("routines");
    for (int i = 0; i < waiting; ++i) owner.startRoutine(longWait());
    // A board starts one routine a frame that ends some frames later, as the level clock does.
    auto brief = []() -> engine::Routine { co_await engine::Wait::seconds(0.1f); };
    for (int i = 0; i < 10; ++i) e.step(1.0f / 60);
    long frames = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        owner.startRoutine(brief());
        e.step(1.0f / 60);
        ++frames;
    }
    auto t1 = std::chrono::steady_clock::now();
    double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(frames);
    double& best = frameCost()[waiting];
    if (best == 0.0 || ns < best) best = ns;
    state.counters["routines"] = static_cast<double>(e.routineCount());
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Arg(10)->Arg(1000)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& cost = frameCost();
    if (cost.count(10) && cost.count(1000)) {
        double ratio = cost[1000] / cost[10];
        std::printf(
            "frame with 1000 waiting routines: %.0f ns; floor, 10 waiting: %.0f ns; ratio %.2f (target <= 2) %s\n",
            cost[1000], cost[10], ratio, ratio <= 2.0 ? "MET" : "NOT MET");
    }
    return 0;
}
