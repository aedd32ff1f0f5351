/*
 * Works out level rewards and keeps each symbol's balance as encrypted decimal text in the
 * preferences. Credits and reductions both read the balance with getCryptoAmount, calculate on
 * decimals and store the result through setCryptoAmount, which needs the symbol's network record
 * for its number of places.
 */
#include "game/records/Coordinator.h"

#include <cmath>

#include "game/GameSettings.h"
#include "game/records/ChainDirectory.h"
#include "game/records/EncryptedPrefs.h"
#include "game/records/PrefKeys.h"
#include "platform/base/Error.h"
#include "platform/core/Settings.h"
#include "platform/services/Reachability.h"
#include "platform/store/Prefs.h"
#include "platform/text/Culture.h"

using engine::Prefs;
using engine::text::Culture;
using engine::text::Decimal;

namespace {

// Shared by display, storage and crediting, so all three round to the same place: 8 stays 8, while
// 0 or less becomes 6.
int placesFor(int decimals) { return decimals > 0 ? decimals : 6; }

}  // namespace

void Coordinator::loadSettings() {
    HOST = engine::Settings::global().get(game::setting::kHost);
    FRONTEND_WEB = engine::Settings::global().get(game::setting::kFrontendWeb);
}

// The reference points into the directory's list, so use it at once and don't keep it: it ends
// when the list is replaced.
const ChainAvalaible& Coordinator::requireChain(const std::string& symbol, const char* who) {
    const ChainAvalaible* chain = ChainDirectory::find(symbol);
    if (chain == nullptr) {
        throw engine::Error(std::string(who) + ": no network record for the symbol \"" + symbol + "\"");
    }
    return *chain;
}

bool Coordinator::hasConnection() const {
    return engine::Reachability::currentStatus() == engine::Reachability::Status::kConnected;
}

float Coordinator::getReward(int level) const { return getRewardOn(Prefs::getString(PrefKeys::kSelectedChain), level); }

float Coordinator::getRewardOn(const std::string& symbol, int level) const {
    // This comes before the lookup, so an unknown symbol throws only while connected.
    if (!hasConnection()) return 0.0f;
    const ChainAvalaible& chain = requireChain(symbol, "getReward");
    // With 8 decimals the divisor is 100000000, so a baseReward of 5000 gives 0.00005 per level
    // and 0.00015 at level 3.
    const float divisor = chain.decimals >= 1 ? static_cast<float>(std::pow(10.0, chain.decimals)) : 1.0f;
    const float perLevel = chain.baseReward / divisor;
    return perLevel * static_cast<float>(level);
}

std::string Coordinator::parseBasedOnDecimals(float amount, int decimals) {
    return Culture::current().formatFixed(static_cast<double>(amount), placesFor(decimals));
}

Decimal Coordinator::getCryptoAmount(const std::string& symbol) {
    const std::string key = PrefKeys::amount(symbol);
    if (!Prefs::hasKey(key)) return Decimal();
    Decimal amount;
    EncryptedPrefs::read(key, [&](const std::string& plain) { amount = Decimal::parseStored(plain); });
    return amount;
}

void Coordinator::setCryptoAmount(const std::string& symbol, const Decimal& amount) {
    const ChainAvalaible& chain = requireChain(symbol, "setCryptoAmount");
    EncryptedPrefs::write(PrefKeys::amount(symbol),
                          Culture::invariant().formatFixed(amount, placesFor(chain.decimals)));
}

void Coordinator::reduceAmount(const std::string& symbol, const Decimal& amount) {
    Decimal left = getCryptoAmount(symbol) - amount;
    // Taking 3 from a balance of 2 gives -1, which is stored as 0.
    if (left.isNegative()) left = Decimal();
    setCryptoAmount(symbol, left);
}

void Coordinator::creditReward(const std::string& symbol, float reward) {
    const ChainAvalaible& chain = requireChain(symbol, "creditReward");
    // The digits parseBasedOnDecimals shows, without the culture's separator.
    const Decimal shown =
        Decimal::parse(Culture::invariant().formatFixed(static_cast<double>(reward), placesFor(chain.decimals)));
    // An unreadable balance throws before the write, so it is not replaced by the reward alone.
    setCryptoAmount(symbol, getCryptoAmount(symbol) + shown);
}

void Coordinator::updateLevelCompletedPlayerPrefs(int level) {
    // The same text goes under the plain level key and the medium-suffix key, so a lookup of
    // either finds it.
    Prefs::setString(PrefKeys::levelDone(level), PrefKeys::kLevelDoneText);
    Prefs::setString(PrefKeys::levelDoneOn(level, PrefKeys::kMediumSuffix), PrefKeys::kLevelDoneText);
}
