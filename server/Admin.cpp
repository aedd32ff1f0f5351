#include "server/Admin.h"

#include <map>

#include "server/Amount.h"
#include "server/Text.h"
#include "server/Validation.h"

namespace server {

const char* const kAdminUsage =
    "usage: fizzmarrow-server admin [--db URL] COMMAND\n"
    "  requests [pending|completed|error|all] [--limit N]   list withdrawal requests, oldest first;\n"
    "                                                      REVIEW: marks those to look at before paying\n"
    "  complete ID TRANSACTION_HASH                        mark a pending request as paid\n"
    "  deny ID REASON...                                   refuse a pending request\n"
    "  history PLAYER GAME                                 one player's requests\n"
    "  networks                                            list the networks\n"
    "  network-add SYMBOL --unit U --decimals D --min M --reward R [--placeholder P]\n"
    "  network-update SYMBOL [--unit U] [--decimals D] [--min M] [--reward R] [--placeholder P]\n"
    "  network-disable SYMBOL | network-enable SYMBOL\n"
    "  batches PLAYER                                      reported web withdrawals, by report time\n"
    "  release PLAYER REPORTED_AT                          make a reported batch substractable again\n"
    "  set base_reward|minimum_gwei N                      the figures of /stats\n"
    "  release-secret PLAYER                               unbind the installation secret of an identifier\n"
    "  boards GAME                                         the game's leaderboards\n"
    "  board GAME BOARD [--limit N]                        a leaderboard, best first (100 unless told)\n"
    "  board-remove GAME BOARD PLAYER                      take a player's entry off a leaderboard\n"
    "  board-release GAME PLAYER                           forget a player's sign-in secret (scores stay)\n";

namespace {

void printRequest(std::ostream& out, const Withdrawal& w) {
    out << w.id << "  " << isoTime(w.createdAt) << "  " << w.status << "  " << w.weiRequested << " " << w.network
        << "  to " << w.walletAddress << "  player " << w.unityId << " (" << w.game << ", " << w.source << ")  "
        << w.email;
    if (w.transactionHash) out << "  tx " << *w.transactionHash;
    if (w.errorReason) out << "  reason: " << *w.errorReason;
    if (w.reportedAt) out << "  reported " << *w.reportedAt;
    if (w.review) out << "  REVIEW: " << *w.review;
    out << "\n";
}

// "--name value" pairs after the positional arguments.
bool readFlags(const std::vector<std::string>& args, std::size_t from, std::map<std::string, std::string>& flags,
               std::ostream& err) {
    for (std::size_t i = from; i < args.size(); i += 2) {
        if (args[i].rfind("--", 0) != 0 || i + 1 >= args.size()) {
            err << "expected --name value, got " << args[i] << "\n";
            return false;
        }
        flags[args[i].substr(2)] = args[i + 1];
    }
    return true;
}

bool applyFlags(Network& n, const std::map<std::string, std::string>& flags, std::ostream& err) {
    for (const auto& [name, value] : flags) {
        if (name == "unit") {
            n.unitName = value;
        } else if (name == "placeholder") {
            n.placeholder = value;
        } else if (name == "decimals") {
            if (value.empty() || value.size() > 1 || value[0] < '0' || value[0] > '9') {
                err << "decimals must be 0 to 9 (the game's minimum needs that)\n";
                return false;
            }
            n.decimals = value[0] - '0';
        } else if (name == "min" || name == "reward") {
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

}  // namespace

int runAdmin(Storage& storage, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kAdminUsage;
        return 2;
    }
    if (auto handled = runBoardAdmin(storage, args, out, err)) return *handled;
    const std::string& cmd = args[0];
    auto need = [&](std::size_t n) {
        if (args.size() < n + 1) {
            err << kAdminUsage;
            return false;
        }
        return true;
    };
    if (cmd == "requests") {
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
        for (const auto& w : storage.byStatus(status, limit)) printRequest(out, w);
        return 0;
    }
    if (cmd == "complete") {
        if (!need(2)) return 2;
        if (args[2].empty() || args[2].size() > 256) {
            err << "the transaction hash must be 1 to 256 characters\n";
            return 2;
        }
        auto w = storage.complete(args[1], args[2], nowMillis());
        if (!w) {
            err << "no pending request " << args[1] << "\n";
            return 1;
        }
        printRequest(out, *w);
        return 0;
    }
    if (cmd == "deny") {
        if (!need(2)) return 2;
        std::string reason;
        for (std::size_t i = 2; i < args.size(); ++i) reason += (i > 2 ? " " : "") + args[i];
        auto w = storage.deny(args[1], reason, nowMillis());
        if (!w) {
            err << "no pending request " << args[1] << "\n";
            return 1;
        }
        printRequest(out, *w);
        return 0;
    }
    if (cmd == "history") {
        if (!need(2)) return 2;
        for (const auto& w : storage.history(args[1], args[2], 100'000)) printRequest(out, w);
        return 0;
    }
    if (cmd == "networks") {
        for (const auto& n : storage.networks())
            out << n.position << ". " << n.symbol << "  unit " << n.unitName << "  decimals " << n.decimals
                << "  minWithdrawal " << n.minWithdrawal << " (minimum " << minimumOf(n) << ")  baseReward "
                << n.baseReward << (n.disabled ? "  DISABLED" : "") << "\n";
        return 0;
    }
    if (cmd == "network-add" || cmd == "network-update") {
        if (!need(1)) return 2;
        if (!isValidSymbol(args[1])) {
            err << "a symbol is 1 to 16 upper-case letters and digits\n";
            return 2;
        }
        std::map<std::string, std::string> flags;
        if (!readFlags(args, 2, flags, err)) return 2;
        Network n;
        bool found = false;
        for (const auto& existing : storage.networks())
            if (existing.symbol == args[1]) {
                n = existing;
                found = true;
            }
        if (cmd == "network-add" && found) {
            err << args[1] << " exists already; use network-update\n";
            return 1;
        }
        if (cmd == "network-update" && !found) {
            err << "no network " << args[1] << "\n";
            return 1;
        }
        if (!found) {
            n.symbol = args[1];
            n.unitName = args[1];
            n.placeholder = args[1] + " address";
            if (!flags.count("decimals") || !flags.count("min") || !flags.count("reward")) {
                err << "network-add needs --decimals, --min and --reward\n";
                return 2;
            }
        }
        if (!applyFlags(n, flags, err)) return 2;
        storage.putNetwork(n);
        out << (found ? "updated " : "added ") << n.symbol << "\n";
        return 0;
    }
    if (cmd == "network-disable" || cmd == "network-enable") {
        if (!need(1)) return 2;
        if (!storage.setNetworkDisabled(args[1], cmd == "network-disable")) {
            err << "no network " << args[1] << "\n";
            return 1;
        }
        out << args[1] << (cmd == "network-disable" ? " disabled\n" : " enabled\n");
        return 0;
    }
    if (cmd == "batches") {
        if (!need(1)) return 2;
        for (const auto& b : storage.reportedBatches(args[1]))
            out << b.reportedAt << "  " << isoTime(b.reportedAt) << "  " << b.game << "  " << b.count
                << " withdrawal(s)\n";
        return 0;
    }
    if (cmd == "release") {
        if (!need(2)) return 2;
        std::int64_t at = 0;
        try {
            at = std::stoll(args[2]);
        } catch (const std::exception&) {
            err << "REPORTED_AT is the number that `batches` prints first\n";
            return 2;
        }
        int count = storage.releaseBatch(args[1], at);
        out << "released " << count << " withdrawal(s)\n";
        return count > 0 ? 0 : 1;
    }
    if (cmd == "release-secret") {
        if (!need(1)) return 2;
        if (!storage.releaseInstallationSecret(args[1])) {
            err << "no installation secret is bound to " << args[1] << "\n";
            return 1;
        }
        out << "released the installation secret of " << args[1] << "; the next secret sent for it is bound\n";
        return 0;
    }
    if (cmd == "set") {
        if (!need(2)) return 2;
        if ((args[1] != "base_reward" && args[1] != "minimum_gwei") || args[2].empty() || args[2].size() > 9 ||
            args[2].find_first_not_of("0123456789") != std::string::npos) {
            err << "set base_reward|minimum_gwei with a whole number\n";
            return 2;
        }
        storage.putSetting(args[1], args[2]);
        out << args[1] << " = " << args[2] << "\n";
        return 0;
    }
    err << kAdminUsage;
    return 2;
}

}  // namespace server
