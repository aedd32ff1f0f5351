/*
 * Works out how much a request may take from the balance shown and the headroom kept, with sums
 * and products that stop at the largest Decimal instead of throwing.
 */
#include "server/BalanceBound.h"

#include <algorithm>
#include <exception>

namespace server {

namespace {

Decimal largest() {
    Decimal::Int128 nines = 1;
    for (int i = 0; i < Decimal::kMaxDigits; ++i) nines *= 10;
    return Decimal::fromParts(nines - 1, 0);
}

}  // namespace

Decimal saturatingSum(const Decimal& a, const Decimal& b) {
    try {
        return a + b;
    } catch (const std::exception&) {
        return largest();
    }
}

Decimal saturatingTimes(const Decimal& a, std::int64_t n) {
    try {
        return a * Decimal(n);
    } catch (const std::exception&) {
        return largest();
    }
}

Decimal EarningPace::over(std::int64_t millis) const {
    // At 10,000 ms a level, 25,000 ms give 2 + 1 = 3 levels. A clock that went back counts as no
    // time, and the divisor is at least 1.
    const std::int64_t levels = std::max<std::int64_t>(millis, 0) / std::max<std::int64_t>(millisPerLevel, 1) + 1;
    return saturatingTimes(perLevel, levels);
}

BoundCheck checkBalanceBound(const std::optional<Headroom>& kept, const Decimal& shown, const Decimal& owed,
                             const Decimal& amount, std::int64_t now, const EarningPace& pace) {
    BoundCheck check;
    // What the device may still spend by its own account: the web withdrawals it has not
    // been told about are in its balance but promised already.
    Decimal free = shown - owed;
    check.proven = free;
    if (kept) {
        Decimal grown = saturatingSum(kept->amount, pace.over(now - kept->at));
        // With 12 shown, 2 owed, 5 kept and 3 earned since, free is 10 but grown is 8: an amount
        // of 6 passes and leaves 2.
        if (free > grown) {
            check.overclaimed = true;
            check.proven = grown;
        }
    }
    // Owed withdrawals can exceed the balance shown.
    if (check.proven.isNegative()) check.proven = Decimal();
    check.allowed = !amount.isNegative() && amount <= check.proven;
    check.next = {check.allowed ? check.proven - amount : check.proven, now};
    return check;
}

}  // namespace server
