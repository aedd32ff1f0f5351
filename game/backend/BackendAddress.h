// Every address the game asks the backend for, in one place. Identifiers and names
// that go into a path or a query are escaped as URI data strings: a blank in the
// product name must not make a malformed request, and a reply's _id must not be able
// to add parameters to the web withdrawal page's address.
#pragma once

#include <string>

struct BackendAddress {
    // Coordinator::HOST + the path.
    static std::string stats();
    static std::string chainsAvalaible();
    static std::string createWithdrawFramework(const std::string& identifier);
    static std::string substractableWithdraws(const std::string& identifier, const std::string& productName);
    // The service's acknowledgement of hand-outs of the substractable list.
    static std::string acknowledgedWithdraws(const std::string& identifier, const std::string& productName);
    static std::string withdraws();
    static std::string withdrawHistory(const std::string& identifier, const std::string& productName);
    // The level tickets an installation asks for, and its reports of won levels.
    static std::string levelTickets(const std::string& identifier);
    static std::string levelWins(const std::string& identifier);
    // Coordinator::FRONTEND_WEB + "/withdraws.html?id=..&game=..&unityId=..".
    static std::string webWithdrawalPage(const std::string& frameworkId, const std::string& productName,
                                         const std::string& identifier);
};
