// One engine frame with 100 scene objects that each have a trivial per-frame step
// and 20 routines under way.
#include <benchmark/benchmark.h>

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

void BM_EngineFrame(benchmark::State& state) {
    engine::Log::setEcho(false);
    engine::Engine e;
    for (int i = 0; i < 100; ++i) e.createObject("o" + std::to_string(i)).addComponent<Ticker>();
    auto& owner = e.createObject("routines");
    for (int i = 0; i < 20; ++i) owner.startRoutine(forever());
    e.step(1.0f / 60);
    for (auto _ : state) e.step(1.0f / 60);
    state.counters["routines"] = static_cast<double>(e.routineCount());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
