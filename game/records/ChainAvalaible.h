// One crypto network as the backend lists it. The member names are the JSON members
// of the network list and are used exactly.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text/Decimal.h"

struct ChainAvalaible {
    engine::text::Decimal minWithdrawal;  // in whole coins; the form's minimum is this x 10^decimals
    std::string placeholder;              // read and kept, never shown: the game writes its own hints
    std::string symbol;                   // "LTC", "ETH": forms the balance key symbol + "_AMOUNT"
    std::string unitName;                 // shown beside amounts
    std::int32_t decimals = 0;
    bool disabled = false;
    float baseReward = 0.0f;  // per-level reward in the coin's smallest unit

    template <typename F>
    void jsonFields(F&& field) {
        field("minWithdrawal", minWithdrawal);
        field("placeholder", placeholder);
        field("symbol", symbol);
        field("unitName", unitName);
        field("decimals", decimals);
        field("disabled", disabled);
        field("baseReward", baseReward);
    }
};
