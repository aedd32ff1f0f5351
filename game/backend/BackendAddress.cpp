/*
 * Joins the backend's base addresses with fixed paths and escaped arguments, reading the
 * Coordinator's values anew on each call, so an address built while HOST is still empty
 * (StatsLoader::awake loads it) is a bare path.
 */
#include "game/backend/BackendAddress.h"

#include "game/records/Coordinator.h"
#include "platform/base/Uri.h"

using engine::escapeDataString;

std::string BackendAddress::stats() { return Coordinator::HOST + "/stats"; }

std::string BackendAddress::chainsAvalaible() { return Coordinator::HOST + "/chainsAvalaible"; }

std::string BackendAddress::createWithdrawFramework(const std::string& identifier) {
    return Coordinator::HOST + "/withdraws/createWithdrawFramework/" + escapeDataString(identifier);
}

std::string BackendAddress::substractableWithdraws(const std::string& identifier, const std::string& productName) {
    // Each argument is escaped alone, before the separators go in: "a/b" becomes "a%2Fb" and stays
    // one path segment.
    return Coordinator::HOST + "/getSubstractableWithdraws/" + escapeDataString(identifier) + "/" +
           escapeDataString(productName);
}

std::string BackendAddress::acknowledgedWithdraws(const std::string& identifier, const std::string& productName) {
    // Both arguments come back escaped already; a second escape would turn "%20" into "%2520".
    return substractableWithdraws(identifier, productName) + "/acknowledged";
}

std::string BackendAddress::levelTickets(const std::string& identifier) {
    return Coordinator::HOST + "/levels/" + escapeDataString(identifier) + "/tickets";
}

std::string BackendAddress::levelWins(const std::string& identifier) {
    return Coordinator::HOST + "/levels/" + escapeDataString(identifier) + "/wins";
}

// Ends in a slash, unlike the other fixed paths; withdrawHistory spells the same prefix out
// itself, so a changed path must change in both.
std::string BackendAddress::withdraws() { return Coordinator::HOST + "/withdraws/"; }

std::string BackendAddress::withdrawHistory(const std::string& identifier, const std::string& productName) {
    return Coordinator::HOST + "/withdraws/" + escapeDataString(identifier) + "/" + escapeDataString(productName);
}

std::string BackendAddress::webWithdrawalPage(const std::string& frameworkId, const std::string& productName,
                                              const std::string& identifier) {
    // An id of "7&game=x" arrives as "7%26game%3Dx", still one value.
    return Coordinator::FRONTEND_WEB + "/withdraws.html?id=" + escapeDataString(frameworkId) +
           "&game=" + escapeDataString(productName) + "&unityId=" + escapeDataString(identifier);
}
