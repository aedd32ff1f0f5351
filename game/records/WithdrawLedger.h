// The withdrawals (and web withdrawals, and refunds) this device has already
// applied to its balances, by the service's `_id`. Money moves once: whoever
// changes a balance for a reply of the service first asks whether its `_id` is
// here and adds it in the same flush as the new balance.
#pragma once

#include <string>
#include <vector>

class WithdrawLedger {
  public:
    static bool contains(const std::string& id);
    // Adds id (no flush: the caller flushes together with the balance it changed).
    // An empty id is an error: nothing could ever tell it from another.
    static void add(const std::string& id);
    static std::vector<std::string> all();
};
