// Everything the service keeps, behind one interface with a SQLite and a PostgreSQL
// implementation. The HTTP front holds no state of its own: several instances may share
// one PostgreSQL store. Every method is safe to call from several threads at once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "server/BalanceBound.h"
#include "server/Leaderboard.h"
#include "server/Ledger.h"
#include "server/Records.h"

namespace server {

// The limits a new request must keep. They are checked inside the transaction that stores
// it, so that racing requests of one installation cannot pass them together.
struct InsertRules {
    int maxPending = 0;  // requests of the installation not yet settled, all networks; 0: no limit
    // At most this much on the request's network in any 24 hours (denied ones not counted).
    std::optional<Decimal> dailyCap;
    // The snapshot's balance on the request's network: with it, the balance bound
    // (server/BalanceBound.h) applies at the given pace.
    std::optional<Decimal> shownBalance;
    EarningPace pace;
    // The most play could have earned since the installation began (from its identifier):
    // a first balance above it is flagged for review.
    std::optional<Decimal> earnableSinceInstall;
    // The first request of an installation that is too young or too old to tell its
    // installation time is flagged all the same.
    bool flagFirstClaim = false;
    // The ledger (server/Ledger.h): a request is stored only within the installation's
    // balance on the network, and debits it. An installation the store knew before the
    // ledger opens, at its first request, with its snapshot's balance up to this much.
    Decimal openingCap;
    // Across installations: at most this much a day to one wallet address, and to one
    // e-mail address, on the request's network (nothing: no cap); a wallet or e-mail that
    // this many installations feed is flagged for review (0: no flag).
    std::optional<Decimal> payeeDailyCap;
    int payeeInstallationsFlag = 0;
    // The installation secret the request carries (its SHA-256; empty when it carries
    // none), held against the one bound to its identifier within the request's own write,
    // so that the check costs no transaction of its own: the first secret seen is bound,
    // another, or none once one is bound, is refused (kSecretMissing, kSecretOther).
    struct Secret {
        std::string hash;
        std::int64_t now = 0;
    };
    std::optional<Secret> secret;
};

struct InsertOutcome {
    enum class Kind {
        kCreated,
        kDuplicate,
        kFrameworkUsed,
        kTooManyPending,
        kOverDailyCap,
        kOverBalance,
        kOverLedger,    // more than the ledger holds; `left` is what it holds
        kOverPayeeCap,  // the wallet or e-mail got its day's share; `left` is what remains
        kSecretMissing,
        kSecretOther
    };
    Kind kind = Kind::kCreated;
    Withdrawal record;  // the stored one (for kDuplicate, the earlier request)
    // kOverDailyCap, kOverBalance: the most the request could have asked for.
    Decimal left;
};

struct ReportedBatch {
    std::string unityId;
    std::string game;
    std::int64_t reportedAt = 0;
    int count = 0;
};

// The store stayed locked or busy past the short bound the service waits: the request is
// answered 503 with Retry-After, not failed.
class StorageBusy : public engine::Error {
  public:
    using engine::Error::Error;
};

// The store cannot be reached, or gave no answer within its deadline: like a busy one,
// the request is answered 503 with Retry-After (nothing it asked is known to be stored).
class StorageUnavailable : public StorageBusy {
  public:
    using StorageBusy::StorageBusy;
};

// The database refused or failed a statement. Its text is the
// database's and may quote stored values: it is never shown or logged.
class StorageFailure : public engine::Error {
  public:
    using engine::Error::Error;
};

class Storage {
  public:
    virtual ~Storage() = default;

    // Creates or brings the schema up to date; a new store gets the seed networks.
    virtual void migrate(const std::vector<Network>& seedNetworks) = 0;

    virtual std::optional<std::string> setting(const std::string& key) = 0;
    virtual void putSetting(const std::string& key, const std::string& value) = 0;
    // Stores value under key unless the key is there already; returns what is stored.
    // Several instances starting at once agree on one value.
    virtual std::string settingOrInsert(const std::string& key, const std::string& value) = 0;

    // In list order, disabled ones included.
    virtual std::vector<Network> networks() = 0;
    // Adds a network at the end of the list, or updates the one with that symbol (keeping its place).
    virtual void putNetwork(const Network& network) = 0;
    virtual bool setNetworkDisabled(const std::string& symbol, bool disabled) = 0;

    virtual void insertFramework(const Framework& framework) = 0;
    // Deletes the frameworks created before `createdBefore`; returns how many.
    virtual int deleteFrameworks(std::int64_t createdBefore) = 0;
    virtual std::optional<Framework> framework(const std::string& id) = 0;

    // Stores a request unless one with the same player, game, network, address and amount was
    // stored at or after dedupSince; with a frameworkId, also closes that framework, and
    // stores nothing if it was closed already. Committed durably before it returns. A request
    // that breaks one of the rules is not stored; a stored one carries the review flags of
    // the request plus those the rules raise.
    virtual InsertOutcome insertWithdrawal(const Withdrawal& withdrawal, std::int64_t dedupSince,
                                           const InsertRules& rules) = 0;
    InsertOutcome insertWithdrawal(const Withdrawal& withdrawal, std::int64_t dedupSince) {
        return insertWithdrawal(withdrawal, dedupSince, InsertRules{});
    }

    // Every movement of the player and game that the device has not acknowledged yet:
    // the refunds (source kSourceRefund, the denied request's amount, id of its own), then
    // its withdrawals (in the game and on the web, whatever their status, a denied one
    // beside its refund). The first hand-out marks a row reported at `now`. A
    // row stays in the list until acknowledge() takes it out, so that a crash or a lost
    // reply loses nothing; the device's ledger of applied ids keeps it from applying twice.
    virtual std::vector<Withdrawal> claimSubstractable(const std::string& unityId, const std::string& game,
                                                       std::int64_t now) = 0;
    // The device has applied these ids (its own withdrawals and refunds only; others are
    // ignored); returns how many were new.
    virtual int acknowledge(const std::string& unityId, const std::vector<std::string>& ids, std::int64_t now) = 0;

    // The ledger (server/Ledger.h).
    // Issues a ticket, closing (as "replaced") the installation's open one.
    virtual void issueTicket(const LevelTicket& ticket) = 0;
    // Pays a won level once: the ticket's reward onto the ledger when the win comes at or
    // after its earliest time (a replaced ticket: when it was replaced no sooner than that).
    virtual WinOutcome reportWin(const std::string& unityId, const std::string& ticketId, std::int64_t now) = 0;
    // The highest level a ticket of the installation was paid for in that game (0: none).
    virtual int bestWonLevel(const std::string& unityId, const std::string& game) = 0;
    virtual std::vector<LedgerAccount> ledgerAccounts(const std::string& unityId) = 0;
    // Oldest first.
    virtual std::vector<LedgerEntry> ledgerEntries(const std::string& unityId, int limit) = 0;
    // Adds the entry (its amount signed) unless its id is there; nothing when it would take
    // the balance below zero. Returns the entry as stored (the earlier one for a repeat).
    virtual std::optional<LedgerEntry> postLedgerEntry(const LedgerEntry& entry) = 0;

    // The latest `limit` requests, oldest first.
    virtual std::vector<Withdrawal> history(const std::string& unityId, const std::string& game, int limit) = 0;
    virtual std::vector<Withdrawal> byStatus(const std::optional<std::string>& status, int limit) = 0;
    virtual std::optional<Withdrawal> withdrawal(const std::string& id) = 0;

    // Only a pending request can be completed or denied; nothing for an unknown or settled one.
    // A denial stores, in the same transaction, the refund of its amount, and gives the
    // amount back to the installation's headroom on that network.
    virtual std::optional<Withdrawal> complete(const std::string& id, const std::string& transactionHash,
                                               std::int64_t now) = 0;
    virtual std::optional<Withdrawal> deny(const std::string& id, const std::string& reason, std::int64_t now) = 0;

    // The hash of the installation secret bound to an identifier; nothing while none is.
    virtual std::optional<std::string> installationSecret(const std::string& unityId) = 0;
    // Binds secretHash to the identifier unless one is bound already, in one statement
    // (racing first requests agree on one); returns the hash that is bound.
    virtual std::string bindInstallationSecret(const std::string& unityId, const std::string& secretHash,
                                               std::int64_t now) = 0;
    // Forgets the binding, so that the next secret seen is bound; false when there was none.
    virtual bool releaseInstallationSecret(const std::string& unityId) = 0;

    // The folder of a store on this machine's disk (SQLite's file), whose free space the
    // service watches; nothing for a store on a server of its own.
    virtual std::optional<std::string> localFolder() const = 0;

    // The service's counters (server/RequestStats.h): adds each delta to its total, all in
    // one transaction, so that every instance sharing the store adds to the same totals.
    virtual void addCounts(const std::map<std::string, std::int64_t>& deltas) = 0;
    virtual std::map<std::string, std::int64_t> counts() = 0;

    virtual std::vector<ReportedBatch> reportedBatches(const std::string& unityId) = 0;
    // Makes the withdrawals reported at that moment substractable again; returns how many.
    virtual int releaseBatch(const std::string& unityId, std::int64_t reportedAt) = 0;

    // The game services' boards (server/Leaderboard.h).
    // Registers the player with its secret's hash, or renames it when the hash is the
    // one registered; a registered player with another hash is refused and kept as it was.
    virtual BoardSignIn signInBoardPlayer(const BoardPlayer& player) = 0;
    // Stores the score when the player's hash matches and the score is higher than the
    // stored one; an equal score keeps the time it was first reached.
    virtual BoardReport reportBoardScore(const std::string& game, const std::string& board, const std::string& unityId,
                                         const std::string& secretHash, std::int64_t score, std::int64_t now) = 0;
    // The best `count` entries, best first, with their ranks.
    virtual std::vector<BoardEntry> boardTop(const std::string& game, const std::string& board, int count) = 0;
    // One player's entry and rank; nothing when the player has no score on the board.
    virtual std::optional<BoardEntry> boardEntry(const std::string& game, const std::string& board,
                                                 const std::string& unityId) = 0;
    // The boards of a game that hold or held a score, in the order they were first used.
    virtual std::vector<std::string> boards(const std::string& game) = 0;
    virtual bool removeBoardEntry(const std::string& game, const std::string& board, const std::string& unityId) = 0;
    // Forgets a player's registration (its scores stay), so the next sign-in binds a new secret.
    virtual bool releaseBoardPlayer(const std::string& game, const std::string& unityId) = 0;
};

// "sqlite://PATH" or "postgresql://..." / "postgres://...". Throws engine::Error for
// anything else, or when the store cannot be opened. A statement that waits longer than
// busyMillis for a lock throws StorageBusy.
std::unique_ptr<Storage> openStorage(const std::string& url, int connections = 8, int busyMillis = 2000);

}  // namespace server
