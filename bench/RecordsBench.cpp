// The cipher pair on a value of stored-balance size (target under 5 us) and a
// balance read from the store (target under 10 us).
#include <benchmark/benchmark.h>

#include <vector>

#include "game/records/ChainDirectory.h"
#include "game/records/CipherKey.h"
#include "game/records/Coordinator.h"
#include "game/records/Crypto.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/Prefs.h"
#include "platform/text/Culture.h"

namespace {

// Times two paths through the balance records: encrypting and decrypting a short value, and
// reading a balance through Coordinator. The second path runs against an in-memory preference
// store and this directory of a single network, both bound before the balance is written once; the
// timed loop then only reads it back.
class OneChain : public ChainDirectory {
  public:
    OneChain() {
        ltc.symbol = "LTC";
        ltc.decimals = 8;
        ltc.baseReward = 100.0f;
        // This is a copy, so findBySymbolActiveChain and list hand out different objects, and a
        // later change to ltc would not show in the list.
        all.push_back(ltc);
    }
    const ChainAvalaible* findBySymbolActiveChain(const std::string& symbol) override {
        return symbol == ltc.symbol ? &ltc : nullptr;
    }
    bool hasChains() const override { return true; }
    const std::vector<ChainAvalaible>* list() const override { return &all; }
    ChainAvalaible ltc;
    std::vector<ChainAvalaible> all;
};

void EncryptDecrypt20Bytes(benchmark::State& state) {
    const std::string value = "12345678.12345678901";  // 20 bytes
    const std::string key = CipherKey::fallback();
    for (auto _ : state) {
        // Each pass decrypts what it has just encrypted, so the figure is the cost of both
        // directions together.
        std::string stored = Crypto::encryptData(value, key);
        benchmark::DoNotOptimize(Crypto::decryptData(stored, key));
    }
}
BENCHMARK(EncryptDecrypt20Bytes);

void GetCryptoAmount(benchmark::State& state) {
    engine::MemoryPreferenceStore store;
    // Declared after the store it points at, so it is destroyed first.
    engine::Prefs::Binding storeBinding(&store);
    OneChain chains;
    ChainDirectory::Binding chainsBinding(&chains);
    engine::text::Culture::setCurrent("en_US");
    Coordinator::setCryptoAmount("LTC", engine::text::Decimal::parse("12345.12345678"));
    for (auto _ : state) benchmark::DoNotOptimize(Coordinator::getCryptoAmount("LTC"));
}
BENCHMARK(GetCryptoAmount);

}  // namespace

BENCHMARK_MAIN();
