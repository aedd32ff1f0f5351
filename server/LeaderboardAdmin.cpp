#include "server/Admin.h"
#include "server/Text.h"
#include "server/Validation.h"

namespace server {

std::optional<int> runBoardAdmin(Storage& storage, const std::vector<std::string>& args, std::ostream& out,
                                 std::ostream& err) {
    const std::string& cmd = args[0];
    if (cmd != "boards" && cmd != "board" && cmd != "board-remove" && cmd != "board-release") return std::nullopt;
    auto usage = [&] {
        err << kAdminUsage;
        return 2;
    };
    if (args.size() < 2 || !isValidGameName(args[1])) return usage();
    const std::string& game = args[1];
    if (cmd == "boards") {
        for (const auto& b : storage.boards(game)) out << b << "\n";
        return 0;
    }
    if (cmd == "board-release") {
        if (args.size() != 3 || !isValidPlayerId(args[2])) return usage();
        if (!storage.releaseBoardPlayer(game, args[2])) {
            err << "player " << args[2] << " has not signed in to " << game << "\n";
            return 1;
        }
        out << "released player " << args[2] << "; the next sign-in binds a new secret\n";
        return 0;
    }
    if (args.size() < 3 || !isValidBoardId(args[2])) return usage();
    const std::string& board = args[2];
    if (cmd == "board-remove") {
        if (args.size() != 4 || !isValidPlayerId(args[3])) return usage();
        if (!storage.removeBoardEntry(game, board, args[3])) {
            err << "player " << args[3] << " has no entry on " << board << "\n";
            return 1;
        }
        out << "removed player " << args[3] << " from " << board << "\n";
        return 0;
    }
    int limit = 100;
    if (args.size() == 5 && args[3] == "--limit") {
        auto n = parseBoardScore(args[4], 1000000);
        if (!n || *n == 0) return usage();
        limit = static_cast<int>(*n);
    } else if (args.size() != 3) {
        return usage();
    }
    for (const auto& e : storage.boardTop(game, board, limit))
        out << e.rank << ". " << e.name << "  level " << e.score << "  player " << e.unityId << "  reached "
            << isoTime(e.reachedAt) << "\n";
    return 0;
}

}  // namespace server
