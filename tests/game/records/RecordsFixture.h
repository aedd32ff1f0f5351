// A fresh in-memory store, a key in force, a network list and a reachability status
// for each test; everything global is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/records/ChainDirectory.h"
#include "game/records/CipherKey.h"
#include "game/records/WalletUi.h"
#include "platform/core/Log.h"
#include "platform/services/Reachability.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/Prefs.h"
#include "platform/text/Culture.h"
#include "support/FixedReachability.h"
#include "support/NetworkList.h"

namespace engine::text {
inline void PrintTo(const Decimal& d, std::ostream* os) { *os << d.toString(); }
}  // namespace engine::text

using ListDirectory = testsupport::NetworkList;
using SetStatus = testsupport::FixedReachability;

class RecordsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::text::Culture::setCurrent("en_US");
        engine::Log::setEcho(false);
        engine::Log::clear();
    }
    void TearDown() override {
        engine::text::Culture::setCurrent("");
        WalletUi::setText = nullptr;
        WalletUi::setSprite = nullptr;
        WalletUi::translate = nullptr;
    }

    static ChainAvalaible chain(std::string symbol, int decimals, float baseReward) {
        ChainAvalaible c;
        c.symbol = std::move(symbol);
        c.unitName = c.symbol;
        c.decimals = decimals;
        c.baseReward = baseReward;
        return c;
    }

    engine::MemoryPreferenceStore store;
    ListDirectory directory;
    SetStatus reachability;
    engine::Prefs::Binding storeBinding{&store};
    ChainDirectory::Binding directoryBinding{&directory};
    engine::Reachability::Binding reachabilityBinding{&reachability};
    // What the backend's stats reply would have put in force.
    std::string backendKey = "backend key 2024";
};
