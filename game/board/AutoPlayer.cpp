#include "game/board/AutoPlayer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "game/board/BoardCursor.h"
#include "game/board/BoardLook.h"
#include "game/board/Keo.h"
#include "game/state/GameData.h"
#include "platform/base/Error.h"
#include "platform/core/Engine.h"

namespace {
// The 9 x 7 board as the bits of a word, cell (r, c) at bit r * 7 + c: a group is a
// few shifts and masks, with no branch on what each neighbour holds.
constexpr int kColumns = GameControll::kViewColumns;
static_assert(GameControll::kViewRows * kColumns <= 64);

constexpr std::uint64_t column(int c) {
    std::uint64_t bits = 0;
    for (int r = 0; r < GameControll::kViewRows; ++r) bits |= std::uint64_t{1} << (r * kColumns + c);
    return bits;
}

constexpr std::uint64_t kBoard = ~std::uint64_t{0} >> (64 - GameControll::kViewRows * kColumns);

// The cells left and right of these. A step sideways must not wrap into the next row,
// nor past the board's last cell (from where the step down would come back onto the
// board).
std::uint64_t sideways(std::uint64_t cells) {
    return ((cells >> 1) & ~column(kColumns - 1)) | ((cells << 1) & ~column(0) & kBoard);
}
// The cells next to any of these (the eight around each) and the cells themselves.
std::uint64_t widened(std::uint64_t cells) {
    const std::uint64_t row = cells | sideways(cells);
    return row | (row << kColumns) | (row >> kColumns);
}
// The cells with at least one neighbour among them: the others are groups of one.
std::uint64_t touching(std::uint64_t cells) {
    const std::uint64_t side = sideways(cells);
    const std::uint64_t row = cells | side;
    return cells & (side | (row << kColumns) | (row >> kColumns));
}

// Kind numbers below this index a mask directly; a run that met more names than this
// keeps the rest in a short list.
constexpr int kDirectKinds = 64;
}  // namespace

std::vector<AutoPlayer::Cell> AutoPlayer::groups(const GameControll& board) {
    std::vector<Cell> found;
    const int rows = static_cast<int>(board.Keos.size());
    if (rows == 0) return found;
    const int cols = static_cast<int>(board.Keos[0].size());
    const auto& view = board.cellView();
    // The open cells of each kind on the board.
    std::array<std::uint64_t, kDirectKinds> cellsOf{};
    std::uint64_t present = 0;  // the kinds of cellsOf with a cell
    std::array<int, GameControll::kViewRows * kColumns> moreKinds{};
    std::array<std::uint64_t, GameControll::kViewRows * kColumns> cellsOfMore{};
    int moreCount = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const GameControll::CellView& v = view[static_cast<std::size_t>(r * kColumns + c)];
            if (!v.open || v.kind < 0) continue;
            const std::uint64_t bit = std::uint64_t{1} << (r * kColumns + c);
            if (v.kind < kDirectKinds) {
                cellsOf[static_cast<std::size_t>(v.kind)] |= bit;
                present |= std::uint64_t{1} << v.kind;
                continue;
            }
            int i = 0;
            while (i < moreCount && moreKinds[static_cast<std::size_t>(i)] != v.kind) ++i;
            if (i == moreCount) moreKinds[static_cast<std::size_t>(moreCount++)] = v.kind;
            cellsOfMore[static_cast<std::size_t>(i)] |= bit;
        }
    }
    // Each group, by its first cell in reading order (rows from the bottom, each row
    // from the left), as a scan cell by cell finds them.
    auto groupsOf = [&found](std::uint64_t mine) {
        const std::uint64_t linked = touching(mine);
        for (std::uint64_t rest = linked; rest != 0;) {
            std::uint64_t group = rest & (~rest + 1);
            for (std::uint64_t grown = widened(group) & linked; grown != group; grown = widened(group) & linked)
                group = grown;
            rest &= ~group;
            const std::uint64_t lessOne = group & (group - 1);
            if ((lessOne & (lessOne - 1)) == 0) continue;  // two cells
            const int first = std::countr_zero(group);
            found.push_back(Cell{first / kColumns, first % kColumns, std::popcount(group)});
        }
    };
    for (std::uint64_t kinds = present; kinds != 0; kinds &= kinds - 1)
        groupsOf(cellsOf[static_cast<std::size_t>(std::countr_zero(kinds))]);
    for (int i = 0; i < moreCount; ++i) groupsOf(cellsOfMore[static_cast<std::size_t>(i)]);
    std::sort(found.begin(), found.end(),
              [](const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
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
    if (wait_ > 0.0f) {
        engine().time().wakeWithinGameTime(wait_);
        return;
    }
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
