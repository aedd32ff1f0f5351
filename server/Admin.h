// The operator's command line: `fizzmarrow-server admin [--db URL] COMMAND ...`.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "server/Storage.h"

namespace server {

// Runs one command on an opened, migrated store. Returns the process exit code: 0 done,
// 1 nothing to do it on, 2 a usage error.
int runAdmin(Storage& storage, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Every command with its arguments, one a line.
std::string adminUsage();

struct AdminContext {
    Storage& storage;
    std::ostream& out;
    std::ostream& err;
};

// One row of the command table; args[0] is the command's name.
struct AdminCommand {
    std::string_view name;
    std::string_view arguments;
    std::string_view summary;
    std::size_t required;  // arguments after the name, at least
    int (*run)(AdminContext& context, const std::vector<std::string>& args);
};

// The boards' commands (LeaderboardAdmin.cpp).
int listBoardsCommand(AdminContext& context, const std::vector<std::string>& args);
int showBoardCommand(AdminContext& context, const std::vector<std::string>& args);
int removeBoardEntryCommand(AdminContext& context, const std::vector<std::string>& args);
int releaseBoardPlayerCommand(AdminContext& context, const std::vector<std::string>& args);

}  // namespace server
