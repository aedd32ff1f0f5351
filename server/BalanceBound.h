// How much an installation may still withdraw on a network, as far as its own snapshots
// prove it.
//
// A snapshot's balance is the device's claim, encrypted under a key anyone can read, so on
// its own it proves nothing. What the service can hold a device to is consistency with what
// it showed before: once a request is accepted, the device holds at most what it showed
// less what it asked, and from then on it can only gain what won levels pay in the time
// that passes (and the refunds of denied requests). The service keeps that most-it-can-hold
// (the headroom) per installation and network. A request passes only when its amount fits
// both the balance shown, less the web withdrawals the device has not yet been told to
// subtract, and the headroom grown by the time since it was last set. So a balance is spent
// once: showing the same snapshot again, or one a little higher, gives nothing more than
// play could have earned meanwhile, while a player who withdraws, wins more levels and
// withdraws again is held to nothing but what those levels paid.
//
// The first request of an installation on a network has nothing to be held to: its balance
// is taken as shown. The caps per request and per day bound what such a claim can take, and
// the operator's list flags it when no play since the installation could have earned it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/text/Decimal.h"

namespace server {

using engine::text::Decimal;

// The fastest any device can earn on one network.
struct EarningPace {
    Decimal perLevel;                      // the most one won level pays (the top level, on hard)
    std::int64_t millisPerLevel = 10'000;  // the shortest time in which a level is won

    // The most won levels can pay in that many milliseconds, with one level of slack for a
    // level begun before the interval; so large a figure that it no longer fits is "no bound".
    Decimal over(std::int64_t millis) const;
};

// The headroom kept for an installation and network, and when it was set.
struct Headroom {
    Decimal amount;
    std::int64_t at = 0;
};

struct BoundCheck {
    bool allowed = false;
    // The most this request could have asked for.
    Decimal proven;
    // The balance shown is more than the headroom: more than play could have earned since
    // the last accepted request (the request may still pass when its amount fits).
    bool overclaimed = false;
    // The headroom to keep once the request is stored.
    Headroom next;
};

// shown: the snapshot's balance; owed: the device's web withdrawals not yet reported to it
// (still inside `shown`); kept: nothing before the installation's first request here.
BoundCheck checkBalanceBound(const std::optional<Headroom>& kept, const Decimal& shown, const Decimal& owed,
                             const Decimal& amount, std::int64_t now, const EarningPace& pace);

// a + b and a × n, or the largest value a Decimal holds when the result does not fit.
Decimal saturatingSum(const Decimal& a, const Decimal& b);
Decimal saturatingTimes(const Decimal& a, std::int64_t n);

}  // namespace server
