// One withdrawal request as the history reply lists it, and the wrapper the history
// reply is read into.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/JsonRecord.h"
#include "platform/text/Decimal.h"

struct WithdrawRequest {
    std::string _id;
    std::string game;
    engine::JsonValue transactionHash;  // absent, null or the hash (or its full address)
    std::string email;
    std::string network;
    std::string walletAddress;
    std::string unityId;
    // Exact: a withdrawal is nearly always a fraction of a coin, and a whole-number
    // member would make every real history unreadable.
    engine::text::Decimal weiRequested;
    std::string status;  // "completed", "error", anything else is pending
    engine::JsonValue errorOn;
    std::string errorReason;         // why the operator refused it; empty when none was given
    engine::JsonDateTime pendingOn;  // null here makes the whole reply unreadable
    engine::JsonValue completedOn;
    std::string playerPrefsOnRequest;
    std::optional<engine::JsonDateTime> createdAt;  // null shows an empty date
    engine::JsonDateTime updatedAt;
    std::int32_t _v = 0;  // the JSON member "__v" (a name C++ keeps for itself)

    template <typename F>
    void jsonFields(F&& field) {
        field("_id", _id);
        field("game", game);
        field("transactionHash", transactionHash);
        field("email", email);
        field("network", network);
        field("walletAddress", walletAddress);
        field("unityId", unityId);
        field("weiRequested", weiRequested);
        field("status", status);
        field("errorOn", errorOn);
        field("errorReason", errorReason);
        field("pendingOn", pendingOn);
        field("completedOn", completedOn);
        field("playerPrefsOnRequest", playerPrefsOnRequest);
        field("createdAt", createdAt);
        field("updatedAt", updatedAt);
        field("__v", _v);
    }
};

struct WithdrawRequests {
    std::vector<WithdrawRequest> requests;

    template <typename F>
    void jsonFields(F&& field) {
        field("requests", requests);
    }

    // The history reply is a bare array; it is wrapped as {"requests": ...} and read
    // as this record. Throws engine::Error when it cannot be read.
    static WithdrawRequests fromHistoryReply(std::string_view reply) {
        return engine::readJson<WithdrawRequests>("{ \"requests\": " + std::string(reply) + "}");
    }
};
