/*
 * Runs the operator's commands against the store. runAdmin() finds the row of the commands() table
 * that matches the first argument, checks that enough arguments follow and calls the row's
 * function, whose return value becomes the exit code; adminUsage() prints the same table. The
 * command functions here share only the AdminContext: where they check arguments, they do so
 * before changing the store, then write results to out and complaints to err. The arguments are
 * passed on whole, so args[0] is still the command's name and operands start at args[1].
 */
#include "server/Admin.h"

#include <algorithm>
#include <map>

#include "server/Amount.h"
#include "server/Text.h"
#include "server/Validation.h"

namespace server {

namespace {

void printRequest(std::ostream& out, const Withdrawal& w) {
    out << w.id << "  " << isoTime(w.createdAt) << "  " << w.status << "  " << w.weiRequested << " " << w.network
        << "  to " << w.walletAddress << "  player " << w.unityId << " (" << w.game << ", " << w.source << ")  "
        << w.email;
    // The optional fields are added only when set, so a plain pending request stays short. The
    // report time is printed raw, unlike the creation time.
    if (w.transactionHash) out << "  tx " << *w.transactionHash;
    if (w.errorReason) out << "  reason: " << *w.errorReason;
    if (w.reportedAt) out << "  reported " << *w.reportedAt;
    if (w.review) out << "  REVIEW: " << *w.review;
    out << "\n";
}

// "--name value" pairs after the positional arguments.
bool readFlags(const std::vector<std::string>& args, std::size_t from, std::map<std::string, std::string>& flags,
               std::ostream& err) {
    // Walks in steps of two: for "network-update ABC --min 0.5" with from = 2, the pair at 2 and 3
    // becomes flags["min"] = "0.5" and the loop ends at 4. A name without a value after it is an
    // error, and a name given twice keeps its last value.
    for (std::size_t i = from; i < args.size(); i += 2) {
        if (args[i].rfind("--", 0) != 0 || i + 1 >= args.size()) {
            err << "expected --name value, got " << args[i] << "\n";
            return false;
        }
        flags[args[i].substr(2)] = args[i + 1];
    }
    return true;
}

// Changes the network in place and stops at the first bad option, possibly with earlier ones
// already applied. The caller must therefore pass a copy and drop it when this returns false.
bool applyFlags(Network& n, const std::map<std::string, std::string>& flags, std::ostream& err) {
    for (const auto& [name, value] : flags) {
        if (name == "unit") {
            n.unitName = value;
        } else if (name == "placeholder") {
            n.placeholder = value;
        } else if (name == "decimals") {
            // Exactly one digit passes, so the subtraction below is a full conversion: "8" gives
            // 8, while "10" and "-1" are refused.
            if (value.empty() || value.size() > 1 || value[0] < '0' || value[0] > '9') {
                err << "decimals must be 0 to 9 (the game's minimum needs that)\n";
                return false;
            }
            n.decimals = value[0] - '0';
        } else if (name == "min" || name == "reward") {
            // The value stays text from here on and is never turned into a floating-point number,
            // so "0.00000001" is kept exactly as typed.
            if (!isPlainDecimal(value)) {
                err << name << " must be a plain decimal such as 0.00000001\n";
                return false;
            }
            (name == "min" ? n.minWithdrawal : n.baseReward) = value;
        } else {
            err << "unknown option --" << name << "\n";
            return false;
        }
    }
    return true;
}

int listRequests(AdminContext& c, const std::vector<std::string>& args) {
    // Without arguments only pending requests are listed. "all" empties the optional, which asks
    // the store for no particular status; another word is handed on as the status, and the last
    // one given wins.
    std::optional<std::string> status = "pending";
    int limit = 1000;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--limit" && i + 1 < args.size()) {
            limit = std::stoi(args[++i]);
        } else if (args[i] == "all") {
            status.reset();
        } else {
            status = args[i];
        }
    }
    for (const auto& w : c.storage.byStatus(status, limit)) printRequest(c.out, w);
    return 0;
}

// A request that complete or deny settled, or why there was none to settle.
int printSettled(AdminContext& c, const std::string& id, const std::optional<Withdrawal>& settled) {
    if (!settled) {
        c.err << "no pending request " << id << "\n";
        return 1;
    }
    printRequest(c.out, *settled);
    return 0;
}

int completeRequest(AdminContext& c, const std::vector<std::string>& args) {
    // Only the length is checked, not the form, since networks may write their hashes differently.
    if (args[2].empty() || args[2].size() > 256) {
        c.err << "the transaction hash must be 1 to 256 characters\n";
        return 2;
    }
    return printSettled(c, args[1], c.storage.complete(args[1], args[2], nowMillis()));
}

int denyRequest(AdminContext& c, const std::vector<std::string>& args) {
    std::string reason;
    // Joins the remaining words with single spaces, so the reason needs no quotes: "deny 7 wrong
    // address" gives "wrong address". The table demands two arguments, so there is at least one
    // word.
    for (std::size_t i = 2; i < args.size(); ++i) reason += (i > 2 ? " " : "") + args[i];
    return printSettled(c, args[1], c.storage.deny(args[1], reason, nowMillis()));
}

void printEntry(std::ostream& out, const LedgerEntry& e) {
    out << isoTime(e.createdAt) << "  " << e.network << "  " << e.kind << "  " << e.amount << "  = " << e.balance
        << "  " << e.id;
    if (!e.reason.empty()) out << "  (" << e.reason << ")";
    out << "\n";
}

int showLedger(AdminContext& c, const std::vector<std::string>& args) {
    const auto accounts = c.storage.ledgerAccounts(args[1]);
    // An unknown player is not an error here: the note goes to out, the entries are still looked
    // up and the exit code stays 0.
    if (accounts.empty()) c.out << "no account\n";
    for (const auto& a : accounts) c.out << a.network << "  " << a.balance << "\n";
    for (const auto& e : c.storage.ledgerEntries(args[1], 100'000)) printEntry(c.out, e);
    return 0;
}

// Posts one operator movement on a player's ledger. The player, the network and the amount are all
// checked before the entry is built, so a usage error leaves the ledger untouched. Whether the
// balance allows the movement is left to the store.
int creditPlayer(AdminContext& c, const std::vector<std::string>& args) {
    if (!isValidPlayerId(args[1])) {
        c.err << "the player identifier is 1 to 20 digits\n";
        return 2;
    }
    const auto networks = c.storage.networks();
    if (std::none_of(networks.begin(), networks.end(), [&](const Network& n) { return n.symbol == args[2]; })) {
        c.err << "no network " << args[2] << "\n";
        return 2;
    }
    const std::string& amount = args[3];
    // The decimal helpers accept no sign, so one leading minus is taken off for the checks:
    // "-0.001" is tested as "0.001". The entry itself keeps the signed text. A second minus or a
    // plus fails isPlainDecimal().
    const std::string magnitude = !amount.empty() && amount[0] == '-' ? amount.substr(1) : amount;
    // isPlainDecimal() must come first, because the other three expect a plain decimal. The last
    // two keep the amount within what the engine's Decimal can hold, in digits and in places.
    if (!isPlainDecimal(magnitude) || isZero(magnitude) || significantDigits(magnitude) > Decimal::kMaxDigits ||
        fractionDigits(magnitude) > Decimal::kMaxScale) {
        c.err << "the amount must be a plain decimal such as 0.001 or -0.001, not zero\n";
        return 2;
    }
    LedgerEntry e;
    e.id = "operator:" + randomId();
    e.unityId = args[1];
    e.network = args[2];
    e.kind = kLedgerOperator;
    e.amount = amount;
    for (std::size_t i = 4; i < args.size(); ++i) e.reason += (i > 4 ? " " : "") + args[i];
    e.createdAt = nowMillis();
    // The entry goes in without a balance. What comes back is printed instead of e, because it
    // carries the balance after the movement; an empty result means that the store refused it.
    auto posted = c.storage.postLedgerEntry(e);
    if (!posted) {
        c.err << "refused: the balance would go below zero\n";
        return 1;
    }
    printEntry(c.out, *posted);
    return 0;
}

// The pending requests a rule flagged, with its reasons: what waits for the operator.
int listReview(AdminContext& c, const std::vector<std::string>&) {
    int shown = 0;
    for (const auto& w : c.storage.byStatus("pending", 100'000)) {
        // The flag is an optional text on the request, so a pending request without one is skipped
        // here but still appears under "requests".
        if (!w.review) continue;
        printRequest(c.out, w);
        ++shown;
    }
    if (shown == 0) c.out << "nothing waits for review\n";
    return 0;
}

int playerHistory(AdminContext& c, const std::vector<std::string>& args) {
    for (const auto& w : c.storage.history(args[1], args[2], 100'000)) printRequest(c.out, w);
    return 0;
}

int listNetworks(AdminContext& c, const std::vector<std::string>&) {
    // Disabled networks are listed too, with a mark. The stored minWithdrawal stands beside the
    // figure that minimumOf() derives from the network.
    for (const auto& n : c.storage.networks())
        c.out << n.position << ". " << n.symbol << "  unit " << n.unitName << "  decimals " << n.decimals
              << "  minWithdrawal " << n.minWithdrawal << " (minimum " << minimumOf(n) << ")  baseReward "
              << n.baseReward << (n.disabled ? "  DISABLED" : "") << "\n";
    return 0;
}

// Serves both network-add and network-update. An update starts from the stored network and an
// addition from defaults; the flags are then laid over either, and the store is written only once
// all of them have passed.
int putNetwork(AdminContext& c, const std::vector<std::string>& args) {
    const bool adding = args[0] == "network-add";
    if (!isValidSymbol(args[1])) {
        c.err << "a symbol is 1 to 16 upper-case letters and digits\n";
        return 2;
    }
    std::map<std::string, std::string> flags;
    if (!readFlags(args, 2, flags, c.err)) return 2;
    Network n;
    bool found = false;
    for (const auto& existing : c.storage.networks())
        if (existing.symbol == args[1]) {
            // Copies the whole network, so whatever has no flag, such as its position or disabled
            // state, is handed back unchanged.
            n = existing;
            found = true;
        }
    if (adding && found) {
        c.err << args[1] << " exists already; use network-update\n";
        return 1;
    }
    if (!adding && !found) {
        c.err << "no network " << args[1] << "\n";
        return 1;
    }
    // A new network takes its symbol as its unit and "ABC address" as the placeholder for symbol
    // ABC; --unit and --placeholder may replace these below. Decimals, minimum and reward have no
    // sensible default, so they must be given.
    if (!found) {
        n.symbol = args[1];
        n.unitName = args[1];
        n.placeholder = args[1] + " address";
        if (!flags.count("decimals") || !flags.count("min") || !flags.count("reward")) {
            c.err << "network-add needs --decimals, --min and --reward\n";
            return 2;
        }
    }
    if (!applyFlags(n, flags, c.err)) return 2;
    c.storage.putNetwork(n);
    c.out << (found ? "updated " : "added ") << n.symbol << "\n";
    return 0;
}

int disableNetwork(AdminContext& c, const std::vector<std::string>& args) {
    // Both commands share this function, and the name in args[0] decides the direction.
    const bool disable = args[0] == "network-disable";
    if (!c.storage.setNetworkDisabled(args[1], disable)) {
        c.err << "no network " << args[1] << "\n";
        return 1;
    }
    c.out << args[1] << (disable ? " disabled\n" : " enabled\n");
    return 0;
}

int listBatches(AdminContext& c, const std::vector<std::string>& args) {
    // The raw report time comes first because "release" takes that number back as its key; the
    // readable time is only for the operator.
    for (const auto& b : c.storage.reportedBatches(args[1]))
        c.out << b.reportedAt << "  " << isoTime(b.reportedAt) << "  " << b.game << "  " << b.count
              << " withdrawal(s)\n";
    return 0;
}

int releaseBatch(AdminContext& c, const std::vector<std::string>& args) {
    std::int64_t at = 0;
    try {
        // std::stoll throws both for text that does not start with a number and for one too large
        // for its type; either ends as a usage error before the store is touched.
        at = std::stoll(args[2]);
    } catch (const std::exception&) {
        c.err << "REPORTED_AT is the number that `batches` prints first\n";
        return 2;
    }
    int count = c.storage.releaseBatch(args[1], at);
    c.out << "released " << count << " withdrawal(s)\n";
    // A release that matched nothing still prints its count of 0, but exits with 1 so that a
    // script can tell.
    return count > 0 ? 0 : 1;
}

int releaseSecret(AdminContext& c, const std::vector<std::string>& args) {
    if (!c.storage.releaseInstallationSecret(args[1])) {
        c.err << "no installation secret is bound to " << args[1] << "\n";
        return 1;
    }
    c.out << "released the installation secret of " << args[1] << "; the next secret sent for it is bound\n";
    return 0;
}

int setFigure(AdminContext& c, const std::vector<std::string>& args) {
    // Only these two settings can be written, and the value is 1 to 9 digits without a sign, at
    // most 999999999, which fits a 32-bit integer.
    if ((args[1] != "base_reward" && args[1] != "minimum_gwei") || args[2].empty() || args[2].size() > 9 ||
        args[2].find_first_not_of("0123456789") != std::string::npos) {
        c.err << "set base_reward|minimum_gwei with a whole number\n";
        return 2;
    }
    c.storage.putSetting(args[1], args[2]);
    c.out << args[1] << " = " << args[2] << "\n";
    return 0;
}

// The store's totals as three lists: replies by status, refusals by reason (most first),
// errors by kind. A serving instance adds its counts every few seconds.
int showStats(AdminContext& c, const std::vector<std::string>&) {
    using Rows = std::vector<std::pair<std::string, std::int64_t>>;
    Rows statuses, refusals, errors;
    for (const auto& [name, count] : c.storage.counts()) {
        // Splits at the first space only, so "refusal a b" goes to refusals as "a b". Names
        // without a space, or with another first word, are left out.
        const auto space = name.find(' ');
        if (space == std::string::npos) continue;
        const std::string group = name.substr(0, space), rest = name.substr(space + 1);
        if (group == "status") statuses.emplace_back(rest, count);
        if (group == "refusal") refusals.emplace_back(rest, count);
        if (group == "error") errors.emplace_back(rest, count);
    }
    // The stable sort keeps reasons with equal counts in the order in which the store returned
    // them.
    std::stable_sort(refusals.begin(), refusals.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    auto list = [&](const char* title, const Rows& rows) {
        c.out << title << "\n";
        if (rows.empty()) c.out << "  (none)\n";
        for (const auto& [what, count] : rows) c.out << "  " << count << " x " << what << "\n";
    };
    list("requests by status", statuses);
    list("refusals by reason", refusals);
    list("errors by kind", errors);
    return 0;
}

// Every command once: its name, its arguments as the usage shows them, how many it needs
// at least, and what runs it. The usage text is made from this table.
const std::vector<AdminCommand>& commands() {
    // The functions index args without checking its size, so a row's required count must cover the
    // highest index its function reads unconditionally. Two rows may share a function that tells
    // them apart by args[0].
    static const std::vector<AdminCommand> kCommands = {
        {"requests", "[pending|completed|error|all] [--limit N]",
         "list withdrawal requests, oldest first; REVIEW: marks those to look at before paying", 0, listRequests},
        {"complete", "ID TRANSACTION_HASH", "mark a pending request as paid", 2, completeRequest},
        {"deny", "ID REASON...", "refuse a pending request", 2, denyRequest},
        {"history", "PLAYER GAME", "one player's requests", 2, playerHistory},
        {"review", "", "pending requests a rule flagged, with the reasons", 0, listReview},
        {"ledger", "PLAYER", "an installation's ledger: balances, then every movement", 1, showLedger},
        {"credit", "PLAYER NETWORK AMOUNT REASON...", "add (or, negative, take) coin on the ledger", 4, creditPlayer},
        {"networks", "", "list the networks", 0, listNetworks},
        {"network-add", "SYMBOL --unit U --decimals D --min M --reward R [--placeholder P]", "", 1, putNetwork},
        {"network-update", "SYMBOL [--unit U] [--decimals D] [--min M] [--reward R] [--placeholder P]", "", 1,
         putNetwork},
        {"network-disable", "SYMBOL", "close a network to new requests", 1, disableNetwork},
        {"network-enable", "SYMBOL", "open it again", 1, disableNetwork},
        {"batches", "PLAYER", "reported web withdrawals, by report time", 1, listBatches},
        {"release", "PLAYER REPORTED_AT", "make a reported batch substractable again", 2, releaseBatch},
        {"set", "base_reward|minimum_gwei N", "the figures of /stats", 2, setFigure},
        {"stats", "", "requests by status, refusals by reason, errors by kind", 0, showStats},
        {"release-secret", "PLAYER", "unbind the installation secret of an identifier", 1, releaseSecret},
        {"boards", "GAME", "the game's leaderboards", 1, listBoardsCommand},
        {"board", "GAME BOARD [--limit N]", "a leaderboard, best first (100 unless told)", 2, showBoardCommand},
        {"board-remove", "GAME BOARD PLAYER", "take a player's entry off a leaderboard", 3, removeBoardEntryCommand},
        {"board-release", "GAME PLAYER", "forget a player's sign-in secret (scores stay)", 2,
         releaseBoardPlayerCommand},
    };
    return kCommands;
}

}  // namespace

std::string adminUsage() {
    constexpr std::size_t kSummaryColumn = 55;
    std::string out = "usage: fizzmarrow-server admin [--db URL] COMMAND\n";
    for (const AdminCommand& command : commands()) {
        std::string line = "  " + std::string(command.name);
        if (!command.arguments.empty()) line += " " + std::string(command.arguments);
        if (!command.summary.empty()) {
            // Pads to column 55, or by one space when the line is already longer, so the summary
            // never runs into the arguments. "  review" has 8 characters and is filled up to 55.
            line.resize(std::max(line.size() + 1, kSummaryColumn), ' ');
            line += command.summary;
        }
        out += line + "\n";
    }
    return out;
}

int runAdmin(Storage& storage, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    AdminContext context{storage, out, err};
    for (const AdminCommand& command : commands()) {
        if (args.empty() || args[0] != command.name) continue;
        // The name itself counts as one argument: "complete" needs 2, so args must hold 3. Too few
        // leave the loop and end in the usage text with code 2, as an unknown or absent command
        // does.
        if (args.size() < command.required + 1) break;
        return command.run(context, args);
    }
    err << adminUsage();
    return 2;
}

}  // namespace server
