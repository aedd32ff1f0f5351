/*
 * Command handlers that list, show and correct the boards held in the storage. Each checks its
 * arguments, makes one storage call and writes results to the context's out stream and complaints
 * to err. The return value is 0 when done, 1 when the storage had nothing to release or remove,
 * and 2 with the usage text for malformed arguments.
 */
#include "server/Admin.h"
#include "server/Text.h"
#include "server/Validation.h"

namespace server {

namespace {

int usage(AdminContext& c) {
    c.err << adminUsage();
    return 2;
}

}  // namespace

int listBoardsCommand(AdminContext& c, const std::vector<std::string>& args) {
    if (!isValidGameName(args[1])) return usage(c);
    for (const auto& b : c.storage.boards(args[1])) c.out << b << "\n";
    return 0;
}

int releaseBoardPlayerCommand(AdminContext& c, const std::vector<std::string>& args) {
    // The count is tested first because the checks after it index into args.
    if (args.size() != 3 || !isValidGameName(args[1]) || !isValidPlayerId(args[2])) return usage(c);
    if (!c.storage.releaseBoardPlayer(args[1], args[2])) {
        c.err << "player " << args[2] << " has not signed in to " << args[1] << "\n";
        return 1;
    }
    c.out << "released player " << args[2] << "; the next sign-in binds a new secret\n";
    return 0;
}

int removeBoardEntryCommand(AdminContext& c, const std::vector<std::string>& args) {
    if (args.size() != 4 || !isValidGameName(args[1]) || !isValidBoardId(args[2]) || !isValidPlayerId(args[3]))
        return usage(c);
    if (!c.storage.removeBoardEntry(args[1], args[2], args[3])) {
        c.err << "player " << args[3] << " has no entry on " << args[2] << "\n";
        return 1;
    }
    c.out << "removed player " << args[3] << " from " << args[2] << "\n";
    return 0;
}

int showBoardCommand(AdminContext& c, const std::vector<std::string>& args) {
    if (!isValidGameName(args[1]) || !isValidBoardId(args[2])) return usage(c);
    int limit = 100;
    if (args.size() == 5 && args[3] == "--limit") {
        // The score parser serves as a strict whole-number reader: "-5" and "007" give nothing,
        // and the ceiling of 1000000 keeps the cast to int in range. It accepts "0", hence the
        // extra test.
        auto n = parseBoardScore(args[4], 1000000);
        if (!n || *n == 0) return usage(c);
        limit = static_cast<int>(*n);
    } else if (args.size() != 3) {
        return usage(c);
    }
    for (const auto& e : c.storage.boardTop(args[1], args[2], limit))
        c.out << e.rank << ". " << e.name << "  level " << e.score << "  player " << e.unityId << "  reached "
              << isoTime(e.reachedAt) << "\n";
    return 0;
}

}  // namespace server
