// The preference store's costs: a read on a loaded store (the game reads preferences
// every frame in places), a changed text saved at once (one transaction, fsync'd),
// and opening a file of a hundred keys at start-up.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/store/SqlitePreferenceStore.h"

namespace {

using engine::SqlitePreferenceStore;

class BenchFolder {
  public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fz-store-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file() const { return path_ + "/prefs.db"; }

  private:
    std::string path_;
};

void fill(SqlitePreferenceStore& store) {
    for (int i = 0; i < 100; ++i) store.setInt("LEVEL" + std::to_string(i), i);
    store.setString("BALANCE_BTC", "q7Yd0mJ2c1M=");
    store.save();
}

void getIntLoaded(benchmark::State& state) {
    BenchFolder folder;
    SqlitePreferenceStore store(folder.file());
    fill(store);
    const std::string key = "LEVEL57";
    for (auto _ : state) benchmark::DoNotOptimize(store.getInt(key));
}
BENCHMARK(getIntLoaded);

void setStringAndSave(benchmark::State& state) {
    BenchFolder folder;
    SqlitePreferenceStore store(folder.file());
    fill(store);
    std::int64_t n = 0;
    for (auto _ : state) {
        store.setString("BALANCE_BTC", std::to_string(++n));
        store.save();
    }
}
BENCHMARK(setStringAndSave)->Unit(benchmark::kMicrosecond);

void openHundredKeys(benchmark::State& state) {
    BenchFolder folder;
    {
        SqlitePreferenceStore store(folder.file());
        fill(store);
    }
    for (auto _ : state) {
        SqlitePreferenceStore store(folder.file());
        benchmark::DoNotOptimize(store.getInt("LEVEL1"));
    }
}
BENCHMARK(openHundredKeys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
