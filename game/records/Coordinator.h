// Crypto rewards and balances. A balance is stored per network symbol, encrypted, as
// a decimal text with the coin's number of decimals, written with "." whatever the
// culture: the device's language can change between two starts (a desktop launched
// from a terminal and from a menu easily differ), and a stored amount must read back
// as written. Only what the player sees and types follows the culture.
//
// Balances are added and reduced as exact decimals: a float keeps only about seven
// digits, and a balance passed through one on every credit would lose the rest. The
// reward itself is still computed in single precision, and what is credited is the
// reward exactly as shown (its parseBasedOnDecimals text).
#pragma once

#include <string>

#include "game/records/ChainAvalaible.h"
#include "platform/core/Component.h"
#include "platform/text/Decimal.h"

class Coordinator : public engine::Component {
  public:
    // Backend and web front-end base addresses, taken from the settings at start.
    static inline std::string HOST;
    static inline std::string FRONTEND_WEB;
    static void loadSettings();

    // True only while the reachability checker reports a connection.
    bool hasConnection() const;
    // baseReward / 10^decimals x level of the selected network, in single precision;
    // 0 without a connection. Throws engine::Error naming the symbol when the
    // selected network has no record.
    float getReward(int level) const;
    // The same on the network `symbol` (a win paid after another was selected).
    float getRewardOn(const std::string& symbol, int level) const;
    // Fixed-point text with `decimals` places (6 when decimals <= 0), current culture:
    // for showing, never for storing.
    static std::string parseBasedOnDecimals(float amount, int decimals);
    // 0 when nothing is stored; throws engine::Error when the stored text neither
    // decrypts and parses under the key in force nor under the fallback key. The text
    // is read with Decimal::parseStored, so what any earlier build wrote in any
    // culture ("12.50000000", "12,50000000") reads as written.
    static engine::text::Decimal getCryptoAmount(const std::string& symbol);
    // Stores amount with the record's decimals places and "." (no group separators),
    // encrypted (no flush). Throws engine::Error naming the symbol when there is no
    // record for it.
    static void setCryptoAmount(const std::string& symbol, const engine::text::Decimal& amount);
    // Balance minus amount, never below 0.
    static void reduceAmount(const std::string& symbol, const engine::text::Decimal& amount);
    // Adds a level's reward (after the difficulty factor) to the balance: exactly the
    // reward's parseBasedOnDecimals text, read back as a decimal.
    static void creditReward(const std::string& symbol, float reward);
    void updateLevelCompletedPlayerPrefs(int level);

  private:
    static const ChainAvalaible& requireChain(const std::string& symbol, const char* who);
};
