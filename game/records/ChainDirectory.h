// Where the game finds the backend's network list: the stats loader implements this
// and binds itself when it becomes the singleton. Nothing bound means no list yet.
#pragma once

#include <string>
#include <vector>

#include "game/records/ChainAvalaible.h"
#include "platform/core/Locator.h"

class ChainDirectory : public engine::Locator<ChainDirectory> {
  public:
    virtual ~ChainDirectory() = default;

    // The record of that symbol, nullptr when there is none (or no list yet). The
    // pointer is good until the list is next replaced.
    virtual const ChainAvalaible* findBySymbolActiveChain(const std::string& symbol) = 0;
    // A network list has arrived and holds at least one record.
    virtual bool hasChains() const = 0;
    // The whole list in the backend's order; nullptr until one has arrived.
    virtual const std::vector<ChainAvalaible>* list() const = 0;

    static const ChainAvalaible* find(const std::string& symbol) {
        auto* bound = currentOrNull();
        return bound ? bound->findBySymbolActiveChain(symbol) : nullptr;
    }
    static bool listPresent() {
        auto* bound = currentOrNull();
        return bound != nullptr && bound->hasChains();
    }
};
