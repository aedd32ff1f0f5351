// The service's own account of what each installation may take, per network: a row for
// every movement (a won level, a withdrawal, the refund of a denied one, an operator's
// correction, the opening balance of an installation known before the ledger), each
// stored once by its id, and the balance they leave, never below zero. A device's
// snapshot is its claim; the ledger is what the service pays against.
//
// A won level is credited only through a level ticket: the game asks for one when a
// level starts, and reports the win with it. The service computes the reward itself,
// from its own network record, and pays a ticket once, and only when the level's clock
// could have run out between the ticket and the report.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/Decimal.h"
#include "server/Records.h"

namespace server {

using engine::text::Decimal;

// Kinds of ledger rows.
inline constexpr const char* kLedgerWin = "win";
inline constexpr const char* kLedgerWithdrawal = "withdrawal";
inline constexpr const char* kLedgerRefund = "refund";
inline constexpr const char* kLedgerOpening = "opening";
inline constexpr const char* kLedgerOperator = "operator";

struct LedgerEntry {
    std::string id;  // once by id: a second row of the same id changes nothing
    std::string unityId;
    std::string network;
    std::string kind;
    std::string amount;   // signed plain decimal: a withdrawal is negative
    std::string balance;  // what the account holds after it
    std::string reference;
    std::string reason;
    std::int64_t createdAt = 0;
};

struct LedgerAccount {
    std::string network;
    std::string balance;
};

// One level run the game asked the service to watch.
struct LevelTicket {
    std::string id;
    std::string unityId;
    std::string game;
    int level = 0;
    std::string difficulty;
    std::string network;
    std::string reward;  // plain decimal, computed when the ticket was issued
    std::int64_t issuedAt = 0;
    std::int64_t earliestWin = 0;  // issuedAt + the level's clock
    std::optional<std::int64_t> closedAt;
    // "won", "too-early", or "replaced" (a newer ticket closed it); nothing while open.
    std::optional<std::string> outcome;
};

struct WinOutcome {
    enum class Kind {
        kCredited,  // paid now
        kRepeat,    // paid before by this same ticket: the same figure again, nothing added
        kUnknown,   // no such ticket of this installation
        kTooEarly,  // sooner than the level's clock after the ticket: spent, not paid
        kClosed,    // a newer ticket closed it before its level could have been won
    };
    Kind kind = Kind::kUnknown;
    LevelTicket ticket;
};

// The level table the service reads the clocks from: level number -> seconds.
class LevelTable {
  public:
    // The table the build ships (the game's own), embedded at build time.
    static LevelTable builtIn();
    // {"levels":[{"number":N,"seconds":S,...},...]}; throws engine::Error naming the fault.
    static LevelTable parse(const std::string& json);
    static LevelTable load(const std::string& path);

    std::optional<int> seconds(int level) const;
    int count() const { return static_cast<int>(seconds_.size()); }

  private:
    std::map<int, int> seconds_;
};

// The game's difficulty factor on the stored "DIFFICULTY" text: x 1 on "EASY", x 1.5 on
// "HARD", x 1.25 on anything else (the game's own rule, empty text included).
Decimal difficultyFactor(const std::string& difficulty);

// baseReward / 10^decimals x level x the difficulty factor, to the network's places (the
// places the game writes a balance with).
Decimal levelReward(const Network& network, int level, const std::string& difficulty);

// Places a balance has on a network: its decimals, or 6 on a network of none.
inline int balancePlaces(const Network& n) { return n.decimals > 0 ? n.decimals : 6; }

}  // namespace server
