// The form snapshot of a withdraw framework with every level won on every difficulty
// and four networks with balances: built on a button press, so it must stay well
// inside a frame (< 200 µs).
#include <benchmark/benchmark.h>

#include "game/backend/StatsLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/Prefs.h"

namespace {

void BM_GetFormMetadata(benchmark::State& state) {
    engine::MemoryPreferenceStore store;
    engine::Prefs::Binding storeBinding(&store);
    {
        engine::Engine e;
        auto& loader = e.createObject("StatsLoader").addComponent<StatsLoader>();
        std::vector<ChainAvalaible> chains(4);
        const char* symbols[] = {"LTC", "ETH", "BTC", "DOGE"};
        for (int i = 0; i < 4; ++i) {
            chains[i].symbol = symbols[i];
            store.setString(chains[i].symbol + "_AMOUNT", "c2VjcmV0LWNpcGhlci10ZXh0LW9mLWEtYmFsYW5jZQ==");
        }
        loader.avaibleChains = std::move(chains);
        store.setString("SELECTED_CHAIN", "LTC");
        store.setString("TIMESTAMP_ID", "1700000000");
        for (int n = 1; n <= 100; ++n) {
            std::string level = "LEVEL_" + std::to_string(n);
            store.setString(level, "TERMINADO");
            for (const char* s : {"-EASY", "-MEDIUM", "-HARD"}) store.setString(level + s, "TERMINADO");
        }
        engine::Log::setEcho(false);
        for (auto _ : state) {
            auto form = loader.getFormMetadata("NON_LOGGED");
            benchmark::DoNotOptimize(form);
        }
        engine::Log::setEcho(true);
    }
}
BENCHMARK(BM_GetFormMetadata)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
