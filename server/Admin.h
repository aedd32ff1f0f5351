// The operator's command line: `fizzmarrow-server admin [--db URL] COMMAND ...`.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "server/Storage.h"

namespace server {

// Runs one command on an opened, migrated store. Returns the process exit code.
int runAdmin(Storage& storage, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
extern const char* const kAdminUsage;

// The boards' commands (boards, board, board-remove, board-release); nothing when the
// command is not one of them.
std::optional<int> runBoardAdmin(Storage& storage, const std::vector<std::string>& args, std::ostream& out,
                                 std::ostream& err);

}  // namespace server
