// A withdrawal completed on the web page, to be subtracted from the local balance:
// one element of the substractable-withdraws reply.
#pragma once

#include <string>

#include "platform/text/Decimal.h"

struct Withdraw {
    engine::text::Decimal weiRequested;  // in the unit of the stored balance
    std::string network;                 // symbol of the network whose balance is reduced

    template <typename F>
    void jsonFields(F&& field) {
        field("weiRequested", weiRequested);
        field("network", network);
    }
};
