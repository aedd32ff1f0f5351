#include "game/board/AutoPlayer.h"

#include <array>
#include <vector>

#include "game/board/BoardCursor.h"
#include "game/board/BoardLook.h"
#include "game/board/Keo.h"
#include "game/state/GameData.h"
#include "platform/base/Error.h"
#include "platform/core/Engine.h"

std::vector<AutoPlayer::Cell> AutoPlayer::groups(const GameControll& board) {
    // The board is 9 x 7: the search runs on fixed arrays and makes nothing but its answer.
    constexpr int kRows = 9;
    constexpr int kColumns = 7;
    std::vector<Cell> found;
    const int rows = static_cast<int>(board.Keos.size());
    if (rows == 0) return found;
    const int cols = static_cast<int>(board.Keos[0].size());
    if (rows > kRows || cols > kColumns) throw engine::Error("a board larger than 9 x 7");
    std::array<const Keo*, kRows * kColumns> piece{};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            engine::SceneObject* o = board.Keos[r][c].get();
            const Keo* k = o ? o->getComponent<Keo>() : nullptr;
            piece[r * kColumns + c] = (k && !k->big && !k->isCombo && !k->reset) ? k : nullptr;
        }
    }
    std::array<bool, kRows * kColumns> seen{};
    std::array<int, kRows * kColumns> stack{};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const Keo* start = piece[r * kColumns + c];
            if (!start || seen[r * kColumns + c]) continue;
            int size = 0;
            int top = 0;
            stack[top++] = r * kColumns + c;
            seen[r * kColumns + c] = true;
            while (top > 0) {
                const int cell = stack[--top];
                const int cr = cell / kColumns, cc = cell % kColumns;
                ++size;
                for (int dr = -1; dr <= 1; ++dr) {
                    for (int dc = -1; dc <= 1; ++dc) {
                        const int nr = cr + dr, nc = cc + dc;
                        if ((dr == 0 && dc == 0) || nr < 0 || nc < 0 || nr >= rows || nc >= cols) continue;
                        const int next = nr * kColumns + nc;
                        const Keo* k = piece[next];
                        if (seen[next] || !k || k->type != start->type) continue;
                        seen[next] = true;
                        stack[top++] = next;
                    }
                }
            }
            if (size >= 3) found.push_back(Cell{r, c, size});
        }
    }
    return found;
}

std::optional<AutoPlayer::Cell> AutoPlayer::bestGroup(const GameControll& board) {
    std::optional<Cell> best;
    for (const Cell& c : groups(board)) {
        if (!best || c.size > best->size) best = c;
    }
    return best;
}

std::vector<engine::Key> AutoPlayer::keysBetween(int fromRow, int fromColumn, int toRow, int toColumn) {
    std::vector<engine::Key> keys;
    for (int r = fromRow; r < toRow; ++r) keys.push_back(engine::Key::kUp);
    for (int r = fromRow; r > toRow; --r) keys.push_back(engine::Key::kDown);
    for (int c = fromColumn; c < toColumn; ++c) keys.push_back(engine::Key::kRight);
    for (int c = fromColumn; c > toColumn; --c) keys.push_back(engine::Key::kLeft);
    keys.push_back(engine::Key::kSpace);
    return keys;
}

void AutoPlayer::update() {
    wait_ -= engine().time().deltaTime();
    if (wait_ > 0.0f) return;
    GameControll* board = engine().findObjectOfType<GameControll>();
    if (!board || !board->click || GameControll::isGameOver || GameControll::isPause) return;
    auto all = groups(*board);
    if (all.empty()) return;
    auto cell = &all[static_cast<std::size_t>(engine().random().range(0, static_cast<int>(all.size())))];
    engine::SceneObject* piece = board->Keos[cell->row][cell->column].get();
    if (!piece) return;
    // Like a person, wait for the candy to land before tapping it where it is drawn.
    const Keo* k = piece->getComponent<Keo>();
    engine::Vec3 at = piece->transform().position();
    if (k && (k->homePosition() - at).sqrMagnitude() > 1e-6f) return;
    if (byKeys) {
        BoardCursor* cursor = engine().findObjectOfType<BoardCursor>();
        if (!cursor) return;
        for (engine::Key key : keysBetween(cursor->row, cursor->column, cell->row, cell->column))
            engine().input().queueKey(key);
    } else {
        engine().input().queueTap(BoardLook::worldToScreen(engine(), at));
    }
    ++taps;
    wait_ = interval;
}
