#include "game/backend/WinReporter.h"

#include <exception>
#include <string>

#include "game/backend/BackendAddress.h"
#include "game/backend/StatsLoader.h"
#include "game/records/ChainDirectory.h"
#include "game/records/Coordinator.h"
#include "game/records/DifficultyManager.h"
#include "game/records/InstallationSecret.h"
#include "game/records/PrefKeys.h"
#include "platform/base/JsonValue.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Reachability.h"
#include "platform/store/Prefs.h"

using engine::Log;

namespace {

std::string productName() { return engine::Settings::global().get(engine::setting::kProductName); }

// The secret goes with every request, and it is read with the key in force: before
// the stats have been handled it would read as unreadable and be replaced.
bool keyIn() {
    const StatsLoader* loader = StatsLoader::instance;
    return loader != nullptr && loader->statsHandled && !StatsLoader::installationId().empty();
}

// A ticket names the network it pays on, so it also waits for the list, and for the
// first reachability check to tell whether there is a connection at all.
bool readyForTicket() {
    return keyIn() && ChainDirectory::listPresent() &&
           engine::Reachability::currentStatus() != engine::Reachability::Status::kCheckPending;
}

// The difficulty the reward was worked out with: anything but easy and hard counts
// as medium, as it does for the factor.
std::string difficulty() {
    const std::string d = DifficultyManager::getDificulty();
    return d == DifficultyManager::EASY || d == DifficultyManager::HARD ? d : DifficultyManager::MEDIUM;
}

// A member of a reply object as its text ("" when absent or of another kind).
std::string memberText(const engine::JsonValue& reply, const char* name) {
    const engine::JsonValue* m = reply.isObject() ? reply.member(name) : nullptr;
    return m != nullptr ? m->text() : std::string();
}

engine::JsonValue parsedOrNull(const std::string& text) {
    try {
        return engine::JsonValue::parse(text);
    } catch (const std::exception&) {
        return engine::JsonValue::null();
    }
}

// A refusal's short text for the log, cut where a page would go on.
std::string shortBody(const std::string& body) { return body.substr(0, 200); }

}  // namespace

void WinReporter::awake() { binding_.emplace(this); }

void WinReporter::start() { sendWaiting(); }

void WinReporter::onFocus(bool /*focused*/) { sendWaiting(); }

void WinReporter::onDestroy() { binding_.reset(); }

void WinReporter::askTicket(std::uint64_t run, int level) { startRoutine(ticketRoutine(run, level)); }

void WinReporter::sendWaiting() {
    if (passRunning_) {
        // The pass under way goes over the list once more when it is done.
        passWanted_ = true;
        return;
    }
    startRoutine(sendPass());
}

bool WinReporter::isFinal(const engine::HttpResult& reply) {
    if (reply.transportFailed()) return false;
    if (reply.status >= 200 && reply.status < 300) return true;
    return reply.status >= 400 && reply.status < 500 && reply.status != 429;
}

engine::Routine WinReporter::ticketRoutine(std::uint64_t run, int level) {
    co_await engine::Wait::until(readyForTicket);
    // The player may have left that run while the key or the list was on its way.
    if (run != WinReports::currentRun()) co_return;
    if (!Coordinator().hasConnection()) {
        Log::info("No level ticket for level " + std::to_string(level) + ": no connection");
        co_return;
    }
    const ChainAvalaible* chain = ChainDirectory::find(engine::Prefs::getString(PrefKeys::kSelectedChain));
    if (chain == nullptr) {
        Log::warning("No level ticket for level " + std::to_string(level) + ": the selected network is not listed");
        co_return;
    }
    const engine::HttpForm form{{"game", productName()},
                                {"level", std::to_string(level)},
                                {"difficulty", difficulty()},
                                {"network", chain->symbol}};
    engine::HttpResult r = co_await engine::HttpClient::current().postForm(
        BackendAddress::levelTickets(StatsLoader::installationId()), form, InstallationSecret::header());
    if (r.transportFailed()) {
        Log::warning("No level ticket for level " + std::to_string(level) + ": " + r.error);
        co_return;
    }
    if (r.status < 200 || r.status > 299) {
        Log::warning("No level ticket for level " + std::to_string(level) + " (HTTP " + std::to_string(r.status) +
                     "): " + shortBody(r.body));
        co_return;
    }
    const engine::JsonValue reply = parsedOrNull(r.body);
    const std::string ticket = memberText(reply, "ticket");
    if (ticket.empty() || memberText(reply, "level") != std::to_string(level)) {
        Log::error("The level ticket reply names no ticket for level " + std::to_string(level));
        co_return;
    }
    WinReports::ticketIssued(run, level, ticket);
    Log::info("Level ticket for level " + std::to_string(level) + ": " + memberText(reply, "reward") + " " +
              memberText(reply, "network") + " after " + memberText(reply, "seconds") + " s");
}

engine::Routine WinReporter::sendPass() {
    // Reset however the pass ends: finished, failed, or destroyed with its object.
    struct Running {
        explicit Running(bool& flag) : flag_(flag) { flag_ = true; }
        ~Running() { flag_ = false; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        bool& flag_;
    } running(passRunning_);
    co_await engine::Wait::until(keyIn);
    do {
        passWanted_ = false;
        std::vector<WinReports::Report> list;
        try {
            list = WinReports::waiting();
        } catch (const std::exception& e) {
            // Kept as it is: the operator can still read what it holds.
            Log::error(e.what());
            co_return;
        }
        for (const WinReports::Report& report : list) {
            const std::string level = std::to_string(report.level);
            const engine::HttpForm form{{"game", productName()}, {"ticket", report.ticket}};
            engine::HttpResult r = co_await engine::HttpClient::current().postForm(
                BackendAddress::levelWins(StatsLoader::installationId()), form, InstallationSecret::header());
            if (!isFinal(r)) {
                // The others would fare no better now; the next pass sends them all.
                Log::warning("The win report of level " + level + " is kept for later: " +
                             (r.transportFailed() ? r.error : "HTTP " + std::to_string(r.status)));
                co_return;
            }
            WinReports::forget(report.ticket);
            if (r.status >= 400) {
                Log::warning("The win report of level " + level + " was refused (HTTP " + std::to_string(r.status) +
                             "): " + shortBody(r.body));
                continue;
            }
            // An unreadable 2xx is answered all the same: the service has the report.
            const engine::JsonValue reply = parsedOrNull(r.body);
            const engine::JsonValue* repeat = reply.isObject() ? reply.member("repeat") : nullptr;
            Log::info("Win report of level " + level + ": credited " + memberText(reply, "credited") + " " +
                      memberText(reply, "network") +
                      (repeat != nullptr && repeat->kind() == engine::JsonValue::Kind::kBool && repeat->asBool()
                           ? " (reported before)"
                           : ""));
        }
    } while (passWanted_);
}
