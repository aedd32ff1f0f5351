// Where the game finds the backend's network list: the stats loader implements this
// and binds itself when it becomes the singleton. Nothing bound means no list yet.
#pragma once

#include <string>

#include "game/records/ChainAvalaible.h"

class ChainDirectory {
  public:
    virtual ~ChainDirectory() = default;

    // The record of that symbol, nullptr when there is none (or no list yet). The
    // pointer is good until the list is next replaced.
    virtual const ChainAvalaible* findBySymbolActiveChain(const std::string& symbol) = 0;
    // A network list has arrived and holds at least one record.
    virtual bool hasChains() const = 0;

    static void bind(ChainDirectory* directory) { bound_ = directory; }
    static ChainDirectory* bound() { return bound_; }
    static const ChainAvalaible* find(const std::string& symbol) {
        return bound_ ? bound_->findBySymbolActiveChain(symbol) : nullptr;
    }
    static bool listPresent() { return bound_ != nullptr && bound_->hasChains(); }

  private:
    static inline ChainDirectory* bound_ = nullptr;
};
