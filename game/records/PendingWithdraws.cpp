/*
 * Takes web withdrawals from the service's reply to the balances so that none is lost or taken
 * twice. readReply turns the reply into records; settle merges them into the stored waiting list
 * and flushes it before touching a balance. It then applies what it can through Coordinator, notes
 * each applied _id in WithdrawLedger and stores what remains for a later pass.
 */
#include "game/records/PendingWithdraws.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game/records/ChainDirectory.h"
#include "game/records/Coordinator.h"
#include "game/records/PrefKeys.h"
#include "game/records/WithdrawLedger.h"
#include "platform/base/Error.h"
#include "platform/core/Log.h"
#include "platform/net/JsonRecord.h"
#include "platform/store/Prefs.h"

using engine::Prefs;
using engine::text::Decimal;

namespace {

bool holds(const std::vector<Withdraw>& list, const std::string& id) {
    return std::any_of(list.begin(), list.end(), [&](const Withdraw& w) { return w._id == id; });
}

// The record of exactly that symbol. The lookup may hand out its default network for
// another symbol until one is selected, so the default is settled first.
bool listed(const std::string& symbol) {
    ChainDirectory::find(Prefs::getString(PrefKeys::kSelectedChain));
    const ChainAvalaible* chain = ChainDirectory::find(symbol);
    // Comparing the symbol rejects a default record: a withdrawal for "LTC" must not count as
    // listed because the lookup answered with "ETH".
    return chain != nullptr && chain->symbol == symbol;
}

}  // namespace

std::vector<Withdraw> PendingWithdraws::readReply(std::string_view replyText, int* refused) {
    std::vector<Withdraw> out;
    engine::JsonValue reply;
    try {
        reply = engine::JsonValue::parse(replyText);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("the substractable withdraws could not be read: ") + e.what());
        return out;
    }
    if (!reply.isArray()) return out;
    for (std::size_t i = 0; i < reply.items().size(); ++i) {
        // A new record for each element, so a field absent from one cannot keep the value of the
        // element before it.
        Withdraw w;
        try {
            // The index names the element in the error text: a fault in the third is reported
            // under "[2]".
            engine::json::read(reply.items()[i], w, "[" + std::to_string(i) + "]");
            if (w._id.empty()) throw engine::Error("[" + std::to_string(i) + "] has no _id");
            out.push_back(std::move(w));
        } catch (const std::exception& e) {
            // Without an _id nothing could tell a second copy from the first.
            engine::Log::error(std::string("a substractable withdraw was refused: ") + e.what());
            // Added to and never reset, so a caller that wants the count for one reply starts it
            // at 0.
            if (refused) ++*refused;
        }
    }
    return out;
}

std::vector<Withdraw> PendingWithdraws::all() {
    const std::string text = Prefs::getString(PrefKeys::kPendingWithdraws);
    std::vector<Withdraw> out;
    if (text.empty()) return out;
    try {
        for (const auto& item : nlohmann::json::parse(text)) {
            Withdraw w;
            w._id = item.at("_id").get<std::string>();
            w.network = item.at("network").get<std::string>();
            w.weiRequested = Decimal::parse(item.at("weiRequested").get<std::string>());
            out.push_back(std::move(w));
        }
    } catch (const std::exception&) {
        // One bad element fails the whole list. Skipping it would let the next store write the
        // list without it, and the service does not hand a withdrawal out again.
        throw engine::Error("the list of web withdrawals still to apply is unreadable");
    }
    return out;
}

void PendingWithdraws::store(const std::vector<Withdraw>& list) {
    // An empty list removes the key, which all() reads back as an empty list.
    if (list.empty()) {
        Prefs::deleteKey(PrefKeys::kPendingWithdraws);
        return;
    }
    nlohmann::json out = nlohmann::json::array();
    for (const Withdraw& w : list) {
        // The amount as exact decimal text: a JSON number would pass through a double.
        out.push_back({{"_id", w._id}, {"weiRequested", w.weiRequested.toString()}, {"network", w.network}});
    }
    Prefs::setString(PrefKeys::kPendingWithdraws, out.dump());
}

PendingWithdraws::Outcome PendingWithdraws::settle(const std::vector<Withdraw>& fresh) {
    Outcome outcome;
    // Ledger and waiting list are both read before the first write, so if either throws, the store
    // is as it was.
    std::vector<std::string> applied = WithdrawLedger::all();
    std::vector<Withdraw> waiting = all();
    bool added = false;
    for (const Withdraw& w : fresh) {
        // waiting grows inside this loop, so a repeat within one reply is caught too: two new
        // elements with the same _id give one waiting entry and already = 1.
        const bool known = std::find(applied.begin(), applied.end(), w._id) != applied.end() || holds(waiting, w._id);
        if (known) {
            ++outcome.already;
            continue;
        }
        waiting.push_back(w);
        added = true;
    }
    // From here on nothing the service handed out can be lost, whatever happens next.
    if (added) {
        store(waiting);
        Prefs::save();
    }

    std::vector<Withdraw> still;
    for (const Withdraw& w : waiting) {
        // Asks the ledger again because applied was read before this pass began and lacks the _ids
        // added since. An element found there is dropped from the list without touching its
        // balance.
        if (WithdrawLedger::contains(w._id)) continue;
        if (!listed(w.network)) {
            still.push_back(w);
            continue;
        }
        try {
            // A refund's amount is negative: it goes back onto the balance.
            Coordinator::reduceAmount(w.network, w.weiRequested);
            // Comes after the balance change: if reduceAmount throws, the _id stays out of the
            // ledger and the element is kept for a later pass.
            WithdrawLedger::add(w._id);
            ++outcome.applied;
        } catch (const std::exception& e) {
            engine::Log::error("the web withdrawal " + w._id + " waits for a later pass: " + e.what());
            still.push_back(w);
        }
    }
    outcome.waiting = static_cast<int>(still.size());
    // The size test covers elements dropped because the ledger already had them. With three
    // waiting, one of them in the ledger and two not listed, applied is 0 but still holds 2, so
    // the shorter list must be stored.
    if (outcome.applied > 0 || still.size() != waiting.size()) {
        store(still);
        Prefs::save();
    }
    return outcome;
}
