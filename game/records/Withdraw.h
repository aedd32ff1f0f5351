// A withdrawal completed on the web page, to be subtracted from the local balance:
// one element of the substractable-withdraws reply. A denied withdrawal comes back
// the same way with a negative amount, under an _id of its own, and is added back.
#pragma once

#include <string>

#include "platform/text/Decimal.h"

struct Withdraw {
    std::string _id;                     // the service's identifier: what makes it apply once
    engine::text::Decimal weiRequested;  // in the unit of the stored balance
    std::string network;                 // symbol of the network whose balance is reduced

    template <typename F>
    void jsonFields(F&& field) {
        field("_id", _id);
        field("weiRequested", weiRequested);
        field("network", network);
    }
};
