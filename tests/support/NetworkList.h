// A network list that a test fills, answered with the stats loader's lookup rule
// (the first record with that exact symbol).
#pragma once

#include <string>
#include <vector>

#include "game/records/ChainAvalaible.h"
#include "game/records/ChainDirectory.h"

namespace testsupport {

class NetworkList : public ChainDirectory {
  public:
    std::vector<ChainAvalaible> chains;
    const ChainAvalaible* findBySymbolActiveChain(const std::string& symbol) override {
        for (const auto& c : chains) {
            if (c.symbol == symbol) return &c;
        }
        return nullptr;
    }
    bool hasChains() const override { return !chains.empty(); }
    const std::vector<ChainAvalaible>* list() const override { return &chains; }
};

}  // namespace testsupport
