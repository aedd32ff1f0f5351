// What the service stores: networks, withdraw frameworks and withdrawal requests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace server {

struct Network {
    std::string symbol;
    std::string unitName;
    std::string placeholder;
    std::string minWithdrawal = "0";  // plain decimal
    int decimals = 8;
    bool disabled = false;
    std::string baseReward = "100";  // plain decimal; sent as a number
    int position = 0;                // list order
};

struct Framework {
    std::string id;
    std::string sub;
    std::string game;
    std::string network;
    std::string unityId;
    std::string snapshot;
    std::int64_t createdAt = 0;
    std::optional<std::int64_t> usedAt;
};

// Withdrawals made in the game are "game"; those made on the web page are "web" and are
// the ones the game later fetches as substractable.
inline constexpr const char* kSourceGame = "game";
inline constexpr const char* kSourceWeb = "web";
// A denied request's amount handed back to the device: reported once with the web
// withdrawals, as a negative amount under an _id of its own.
inline constexpr const char* kSourceRefund = "refund";

struct Withdrawal {
    std::int64_t seq = 0;
    std::string id;
    std::string game;
    std::optional<std::string> transactionHash;
    std::string email;
    std::string network;
    std::string walletAddress;
    std::string unityId;
    std::string weiRequested;  // plain decimal
    std::string status = "pending";
    std::optional<std::int64_t> errorOn;
    std::optional<std::string> errorReason;
    std::int64_t pendingOn = 0;
    std::optional<std::int64_t> completedOn;
    std::string snapshot;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;
    int version = 0;
    std::string source = kSourceGame;
    std::optional<std::string> frameworkId;
    std::optional<std::int64_t> reportedAt;
    // Why the operator should look at this request before paying it ("; " between
    // reasons); nothing when no rule flagged it.
    std::optional<std::string> review;
};

}  // namespace server
