#include "game/records/WithdrawLedger.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game/records/PrefKeys.h"
#include "platform/base/Error.h"
#include "platform/store/Prefs.h"

std::vector<std::string> WithdrawLedger::all() {
    const std::string text = engine::Prefs::getString(PrefKeys::kAppliedWithdrawals);
    if (text.empty()) return {};
    try {
        auto j = nlohmann::json::parse(text);
        return j.get<std::vector<std::string>>();
    } catch (const std::exception&) {
        // Losing the ledger would let a withdrawal come off twice; refuse to go on
        // with a guess and let the caller's error reach the log.
        throw engine::Error("the ledger of applied withdrawals is unreadable");
    }
}

bool WithdrawLedger::contains(const std::string& id) {
    auto ids = all();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void WithdrawLedger::add(const std::string& id) {
    if (id.empty()) throw engine::Error("a withdrawal without an _id cannot be applied");
    auto ids = all();
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) return;
    ids.push_back(id);
    engine::Prefs::setString(PrefKeys::kAppliedWithdrawals, nlohmann::json(ids).dump());
}
