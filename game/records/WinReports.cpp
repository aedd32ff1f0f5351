#include "game/records/WinReports.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game/records/Coordinator.h"
#include "game/records/PrefKeys.h"
#include "platform/base/Error.h"
#include "platform/services/Reachability.h"
#include "platform/store/Prefs.h"

using engine::Prefs;

void WinReports::levelStarted(int level) {
    ++run_;
    runLevel_ = level;
    ticket_.reset();
    Courier* courier = Courier::currentOrNull();
    if (courier == nullptr) return;
    courier->sendWaiting();
    // Offline the win pays nothing, so there is nothing for a ticket to vouch for. A
    // check still under way (a run opened straight from the command line starts before
    // the first check is done) is the courier's to wait for.
    const bool pending = engine::Reachability::currentStatus() == engine::Reachability::Status::kCheckPending;
    if (pending || Coordinator().hasConnection()) courier->askTicket(run_, level);
}

void WinReports::ticketIssued(std::uint64_t run, int level, const std::string& ticket) {
    // A reply for a run the player has left (a replay came first) must not vouch for
    // the new one: the service closed that ticket when it issued the newer.
    if (run != run_ || level != runLevel_ || ticket.empty()) return;
    ticket_ = ticket;
}

bool WinReports::hasTicketFor(int level) { return ticket_.has_value() && level == runLevel_; }

std::vector<WinReports::Report> WinReports::waiting() {
    const std::string text = Prefs::getString(PrefKeys::kPendingWinReports);
    std::vector<Report> out;
    if (text.empty()) return out;
    try {
        const nlohmann::json list = nlohmann::json::parse(text);
        if (!list.is_array()) throw engine::Error("not a list");
        for (const auto& item : list) {
            Report r;
            r.ticket = item.at("ticket").get<std::string>();
            r.level = item.at("level").get<int>();
            if (r.ticket.empty()) throw engine::Error("a report without a ticket");
            out.push_back(std::move(r));
        }
    } catch (const std::exception&) {
        throw engine::Error("the list of win reports still to send (\"" + std::string(PrefKeys::kPendingWinReports) +
                            "\") is unreadable; it is kept as it is");
    }
    return out;
}

bool WinReports::recordWin(int level, std::vector<Report> list) {
    std::optional<std::string> ticket = takeTicket(level);
    if (!ticket) return false;
    recordReport({std::move(*ticket), level}, std::move(list));
    return true;
}

std::optional<std::string> WinReports::takeTicket(int level) {
    if (!hasTicketFor(level)) return std::nullopt;
    std::optional<std::string> ticket = std::move(ticket_);
    ticket_.reset();
    return ticket;
}

void WinReports::recordReport(const Report& report, std::vector<Report> list) {
    const bool known =
        std::any_of(list.begin(), list.end(), [&](const Report& r) { return r.ticket == report.ticket; });
    if (!known) list.push_back(report);
    store(list);
}

void WinReports::forget(const std::string& ticket) {
    std::vector<Report> list = waiting();
    const auto end = std::remove_if(list.begin(), list.end(), [&](const Report& r) { return r.ticket == ticket; });
    if (end == list.end()) return;
    list.erase(end, list.end());
    store(list);
    Prefs::save();
}

void WinReports::sendWaiting() {
    if (Courier* courier = Courier::currentOrNull()) courier->sendWaiting();
}

void WinReports::resetForTests() {
    run_ = 0;
    runLevel_ = 0;
    ticket_.reset();
}

void WinReports::store(const std::vector<Report>& list) {
    if (list.empty()) {
        Prefs::deleteKey(PrefKeys::kPendingWinReports);
        return;
    }
    nlohmann::json out = nlohmann::json::array();
    for (const Report& r : list) out.push_back({{"ticket", r.ticket}, {"level", r.level}});
    Prefs::setString(PrefKeys::kPendingWinReports, out.dump());
}
