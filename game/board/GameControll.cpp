/*
 * Runs the candy board: lays out the grid, clears tapped groups, refills holes, rebuilds a board
 * without a group and counts down the time. A tap passes from handleTap through tapPiece and
 * checkKeo, which fills listKeos, to WhenCheckSuccess, which empties the cells and starts the
 * delayed refill and the pieces' return to the pool. Keos holds the board as handles; view_ caches
 * it, and cellView() must make it current before a search reads it. Points wait in Score and move
 * step by step into GameData::Score. awake() must run before layout(), which needs its sizes.
 */
#include "game/board/GameControll.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "game/board/BoardLook.h"
#include "game/board/Keo.h"
#include "game/records/PrefKeys.h"
#include "game/sound/SoundController.h"
#include "game/state/GameData.h"
#include "game/ui/I18n.h"
#include "platform/base/Error.h"
#include "platform/core/Engine.h"
#include "platform/store/Prefs.h"

namespace {
constexpr int kSmallestGroup = 3;
constexpr int kSmallestCombo = 6;
constexpr float kPlainClear = 0.15f;
constexpr float kComboClear = 0.3f;
constexpr int kComboMemberOrder = 2;
constexpr int kComboTargetOrder = 3;
// Shorter than kRebuildWait, so the old pieces are put away before the new board asks the pool for
// its own.
constexpr float kRebuildDestroyDelay = 0.28f;
constexpr float kRebuildWait = 0.3f;
// The shown score climbs by 10 points every 0.05 s of game time while points are pending.
constexpr int kScoreStepPoints = 10;
constexpr float kScoreStepSeconds = 0.05f;

// For places where a missing Keo means a broken scene: it throws with the object's name instead of
// returning null.
Keo& keoOf(engine::SceneObject& o) {
    Keo* k = o.getComponent<Keo>();
    if (!k) throw engine::Error("scene object \"" + o.name() + "\" is not a piece");
    return *k;
}

// "<prefix><row>_<column>", made in place: a refill renames every piece it moves.
class CellName {
  public:
    CellName(std::string_view prefix, int r, int c) {
        // The prefix is cut to 40 - 2 * 12 = 16 characters, which leaves 12 for each number. An
        // int takes at most 11 with its sign, so the underscore fits too and to_chars cannot run
        // out of room.
        const std::size_t n = std::min(prefix.size(), sizeof text_ - 2 * kNumberRoom);
        char* end = std::copy_n(prefix.data(), n, text_);
        end = std::to_chars(end, end + kNumberRoom, r).ptr;
        *end++ = '_';
        end = std::to_chars(end, end + kNumberRoom, c).ptr;
        size_ = static_cast<std::size_t>(end - text_);
    }
    operator std::string_view() const { return {text_, size_}; }

  private:
    static constexpr std::size_t kNumberRoom = 12;  // an int with its sign, and what follows it
    char text_[40];
    std::size_t size_ = 0;
};

std::string goalText(int collected, int count) { return std::to_string(collected) + "/" + std::to_string(count); }
}  // namespace

// From six pieces on, each piece beyond the sixth counts three times. With a base of 10, five
// pieces give 50, six give 60, seven give 10 * (7 + 2) = 90 and eight give 120.
int GameControll::groupPoints(int n, int baseScore) {
    if (n >= kSmallestCombo) return baseScore * (n + 2 * (n - kSmallestCombo));
    return baseScore * n;
}

// Rows come from GameData::MaxRow but columns from Column, so awake() must have set Column. The
// loops that fill the grid run to Row, which therefore must not exceed MaxRow.
GameControll::Grid GameControll::emptyGrid() const {
    return Grid(static_cast<std::size_t>(GameData::MaxRow), std::vector<engine::ObjectHandle>(Column));
}

void GameControll::awake() {
    // These flags and Score are static and outlive the component, so a new level has to reset them
    // or it would begin with the last one's state.
    isGameOver = false;
    isPause = false;
    timeplay = GameData::TimePlay;
    // The options' switch: a level without its clock ends when its mission is met.
    withoutClock_ = engine::Prefs::bound() && engine::Prefs::getInt(PrefKeys::kTimeDisabled) == 1;
    Row = BoardGeometry::kRows;
    Column = BoardGeometry::kColumns;
    Spacing = BoardGeometry::kSpacing;
    speedCandyFall = kCandyFallSpeed;
    startPointX = BoardGeometry::kOriginX;
    startPointY = BoardGeometry::kOriginY;
    time_Score_plus = kScoreStepSeconds;
    Score = 0;
    startRoutine(loadMission());
    click = true;
}

// Fills the mission display after a short delay. A score mission shows only Target; a collection
// mission shows one or two goals as "collected/count", such as "0/20". Without goals it leaves the
// widgets as they are.
engine::Routine GameControll::loadMission() {
    co_await engine::Wait::seconds(0.1f);
    auto show = [](engine::SceneObject* o, bool on) {
        if (o) o->setActive(on);
    };
    if (GameData::MissionType == GameData::MISSIONTYPE::SCORE) {
        show(Target, true);
        show(Keo1, false);
        show(Keo2, false);
        if (Target)
            BoardLook::setChildText(*Target, I18n::Fields()["target"] + ": " + std::to_string(GameData::TargetScore));
        co_return;
    }
    const auto& goals = GameData::KeoCollection;
    if (!goals || goals->empty()) co_return;
    show(Target, false);
    show(Keo1, true);
    if (Keo1) {
        BoardLook::setChildImage(*Keo1, GameData::Keo1);
        BoardLook::setChildText(*Keo1, goalText(GameData::NumKeo1, (*goals)[0].Count));
    }
    if (goals->size() > 1) {
        show(Keo2, true);
        if (Keo2) {
            BoardLook::setChildImage(*Keo2, GameData::Keo2);
            BoardLook::setChildText(*Keo2, goalText(GameData::NumKeo2, (*goals)[1].Count));
        }
    } else {
        show(Keo2, false);
    }
}

void GameControll::start() { layout(); }

// Builds a whole new board over whatever Keos held; the old pieces are not removed here, so
// restart() destroys them first. The anchor read needs at least four rows and four columns, and it
// takes that piece's starting place, before any fall.
void GameControll::layout() {
    listKeos.clear();
    Keos = emptyGrid();
    for (int i = 0; i < Row; ++i) {
        for (int j = 0; j < Column; ++j) Keos[i][j] = createPiece(i, j, Entry::LevelStart).handle();
    }
    if (engine::SceneObject* anchor = Keos[3][3].get()) GameData::vecReset = anchor->transform().position();
    startRoutine(setOldTime());
}

// Takes a piece from the pool, or has one made, and sets its cell, name, scale and starting place.
// It does not enter the piece into Keos or view_: the caller does that.
engine::SceneObject& GameControll::createPiece(int r, int c, Entry entry) {
    const std::string& path = GameData::getBean();
    engine::SceneObject& o = pool_.take(engine(), path);
    Keo* reused = o.getComponent<Keo>();
    Keo& k = reused ? *reused : o.addComponent<Keo>();
    // Set for a reused piece as well, since it still carries the cell of its former life.
    k.Row = r;
    k.Column = c;
    // A piece back from the pool is of the template it was made from: its kind, its
    // goal kind and its tag hold.
    if (!reused) {
        k.setType(BoardLook::spriteName(o));
        k.NameCollection = GameData::getKeoCollection(GameData::Name);
        o.setTag("keo");
    }
    o.setName(CellName("dau ", r, c));
    o.transform().setLocalScale(GameData::KeoScale);
    engine::Vec3 e = k.extents();
    float fr = static_cast<float>(r);
    float fc = static_cast<float>(c);
    engine::Vec3 p;
    // These are starting places, not where the piece comes to rest. At level start the gap grows
    // with the square of the column (column 3 gets 9 * 0.085 = 0.765, where a refill gives 0.255),
    // rows begin 5 units up and odd columns half a piece higher. A rebuild leaves the gaps out.
    switch (entry) {
        case Entry::LevelStart:
            p.x = startPointX + 2.0f * e.x * fc + Spacing * fc * fc;
            p.y = startPointY + 2.0f * e.y * fr + 2.0f * Spacing * fr * fr + 5.0f + ((c % 2 == 1) ? e.y : 0.0f);
            break;
        case Entry::Refill:
            p.x = startPointX + 2.0f * e.x * fc + Spacing * fc;
            p.y = startPointY + 2.0f * e.y * fr + Spacing * fr * fr;
            break;
        case Entry::Rebuild:
            p.x = startPointX + 2.0f * e.x * fc;
            p.y = startPointY + 2.0f * e.y * fr;
            break;
    }
    o.transform().setPosition(p);
    return o;
}

engine::SceneObject& GameControll::newKeo(engine::SceneObject* /*keo*/, int row, int column) {
    return createPiece(row, column, Entry::Refill);
}

// Replaces the pieces only: score, remaining time and mission counts stay as they are.
void GameControll::restart() {
    for (auto& row : Keos) {
        for (auto& cell : row) {
            if (engine::SceneObject* o = cell.get()) engine().destroy(*o);
        }
    }
    layout();
}

void GameControll::update() {
    if (txtScore) BoardLook::setText(*txtScore, I18n::Fields()["score"] + std::to_string(GameData::Score));
    // Comes before the returns below, so that pending points still reach the shown score when the
    // level is over or paused.
    transferPoints(engine().time().deltaTime());
    if (isGameOver) {
        if (PanelGameOver) PanelGameOver->setActive(true);
        return;
    }
    if (isPause) {
        if (PanelPause) PanelPause->setActive(true);
        return;
    }
    if (withoutClock_) {
        if (txtTimer) BoardLook::setText(*txtTimer, kNoClockText);
        if (GameData::missionFulfilled()) isGameOver = true;
    } else {
        // A new routine starts every frame, so many wait side by side. UpDateTimePlay compares
        // clock seconds so that together they take off only one per second.
        startRoutine(UpDateTimePlay());
    }
    auto& input = engine().input();
    if (input.backDown()) {
        // isPause is false here, because the paused case returned above, so the back key only
        // pauses; resuming is not done in this method.
        isPause = !isPause;
        input.takeBack();
    }
    if (input.pointerDown() && click) handleTap();
}

// Moves up to 10 points for each 0.05 s elapsed and carries the remainder of the time over. With
// 25 points pending, a fresh timer and a frame of 0.12 s, the timer goes to -0.07, then -0.02,
// then 0.03: two steps, 20 points moved and 5 left for the next step.
void GameControll::transferPoints(float elapsed) {
    if (Score <= 0) {
        // With nothing pending the timer is held at a full step, so idle time is not saved up and
        // spent at once on the next clear.
        time_Score_plus = kScoreStepSeconds;
        return;
    }
    // By elapsed time, not by frames: every machine shows the same climb, however
    // many transfers fall into one slow frame.
    time_Score_plus -= elapsed;
    while (Score > 0 && time_Score_plus <= 0.0f) {
        const int step = Score < kScoreStepPoints ? Score : kScoreStepPoints;
        Score -= step;
        GameData::Score += step;
        time_Score_plus += kScoreStepSeconds;
    }
    // The shown score climbs by the clock, also under the end panel.
    if (Score > 0) engine().time().wakeWithinGameTime(time_Score_plus);
}

// Skips the climb: all pending points join the total at once and the total is returned. A second
// call finds nothing pending and returns the same number.
int GameControll::takePendingPoints() {
    const int pending = Score > 0 ? Score : 0;
    GameData::Score += pending;
    Score = 0;
    return GameData::Score;
}

void GameControll::onFocus(bool focused) {
    if (!focused && !isGameOver) isPause = true;
}

void GameControll::handleTap() {
    listKeos.clear();
    engine::SceneObject* hit = BoardLook::pick(engine(), engine().input().pointerPosition());
    if (!hit || !hit->compareTag("keo")) return;
    tapPiece(*hit);
}

// TargetCombo has to be set before WhenCheckSuccess, which reads the tapped piece from it for the
// mission count and the effects. Throws when the object has no Keo.
void GameControll::tapPiece(engine::SceneObject& piece) {
    listKeos.clear();
    GameData::TargetCombo = piece.handle();
    Keo& k = keoOf(piece);
    checkKeo(&piece, k.Row, k.Column, k.type);
    WhenCheckSuccess();
}

void GameControll::checkKeo(engine::SceneObject* keo, int x, int y, const std::string& type) {
    // Called for its effect: searchGroup reads view_ directly and would otherwise follow stale
    // cells.
    cellView();
    // A tap passes the piece's own type: its number is known without a look through the names.
    const Keo* k = keo ? keo->getComponent<Keo>() : nullptr;
    const int kind = k && &k->type == &type ? k->kindId() : Keo::kindNumber(type);
    std::uint64_t looked = 0;
    searchGroup(keo, x, y, kind, &Keo::addtoList, listKeos, looked);
}

// Depth-first search over the eight neighbours, adding every linked piece of the kind to the list
// once. The mark is a member chosen by the caller and stays set on the piece afterwards; the
// looked bits last for one search only. The highest bit is 8 * 7 + 6 = 62, so a 9 x 7 board fits
// the word.
void GameControll::searchGroup(engine::SceneObject* keo, int x, int y, int kind, bool Keo::*mark,
                               std::vector<engine::ObjectHandle>& into, std::uint64_t& looked) {
    if (!keo) return;
    Keo* k = keo->getComponent<Keo>();
    if (!k || k->kindId() != kind || k->*mark) return;
    into.push_back(keo->handle());
    k->*mark = true;
    const int maxRow = GameData::MaxRow;
    // The view (made current by the caller) turns away the other kinds and the empty
    // cells without a look at their objects, and a cell looked at once gives the same
    // answer again: taken, it is marked; turned away, it stays so.
    auto visit = [&](int r, int c) {
        const int cell = r * kViewColumns + c;
        const std::uint64_t bit = std::uint64_t{1} << cell;
        if (view_[static_cast<std::size_t>(cell)].kind != kind || (looked & bit) != 0) return;
        looked |= bit;
        searchGroup(inCell(r, c), r, c, kind, mark, into, looked);
    };
    // The order of the neighbours is the order of the group's list.
    if (x + 1 < maxRow) visit(x + 1, y);
    if (x - 1 >= 0) visit(x - 1, y);
    if (y + 1 < Column) visit(x, y + 1);
    if (y - 1 >= 0) visit(x, y - 1);
    if (x - 1 >= 0 && y + 1 < Column) visit(x - 1, y + 1);
    if (x - 1 >= 0 && y - 1 >= 0) visit(x - 1, y - 1);
    if (x + 1 < maxRow && y + 1 < Column) visit(x + 1, y + 1);
    if (x + 1 < maxRow && y - 1 >= 0) visit(x + 1, y - 1);
}

void GameControll::WhenCheckSuccess() {
    const int n = static_cast<int>(listKeos.size());
    engine::SceneObject* tapped = GameData::TargetCombo.get();
    if (n < kSmallestGroup) {
        if (tapped) keoOf(*tapped).scale = true;
        // Too few to clear: a soft "no", so the tap is not taken for one the board missed.
        if (tapped) SoundController::instance().PlayNope();
        // The marks must come off again, or searchGroup would turn these pieces away at the next
        // tap.
        for (auto& h : listKeos) {
            if (engine::SceneObject* o = h.get()) keoOf(*o).addtoList = false;
        }
        return;
    }
    // Blocks further taps while the group shrinks; ReturnClick opens the board again after the
    // same time.
    click = false;
    UpDateCollection();
    // Points of a clear join those still on their way into the score.
    Score += groupPoints(n, GameData::BaseScore);
    if (n >= kSmallestCombo) {
        time_Eat_Keo = kComboClear;
        for (auto& h : listKeos) {
            engine::SceneObject* o = h.get();
            if (!o) continue;
            Keo& k = keoOf(*o);
            k.isCombo = true;
            BoardLook::setSortingOrder(*o, kComboMemberOrder);
            // The cell is emptied now, although the object lives on for its effect: the empty
            // handle is what refill() recognises as a hole.
            Keos[k.Row][k.Column] = {};
        }
        if (tapped) {
            keoOf(*tapped).big = true;
            BoardLook::setSortingOrder(*tapped, kComboTargetOrder);
        }
    } else {
        time_Eat_Keo = kPlainClear;
        for (auto& h : listKeos) {
            engine::SceneObject* o = h.get();
            if (!o) continue;
            Keo& k = keoOf(*o);
            k.big = true;
            Keos[k.Row][k.Column] = {};
        }
    }
    startRoutine(ReturnClick(time_Eat_Keo));
    startRoutine(UpdateKeo(time_Eat_Keo));
    // The routine gets its own copy of the list, since the next tap clears listKeos.
    startRoutine(putAwayAfter(listKeos, time_Eat_Keo));
}

// Credits the whole group to the goal of the tapped piece's kind, so listKeos and TargetCombo must
// be filled already. Counts are not capped at the goal: 18 of 20 and a group of five show "23/20".
void GameControll::UpDateCollection() {
    if (GameData::MissionType != GameData::MISSIONTYPE::COLLECTION) return;
    const auto& goals = GameData::KeoCollection;
    if (!goals || goals->empty()) return;
    engine::SceneObject* tapped = GameData::TargetCombo.get();
    if (!tapped) return;
    const int n = static_cast<int>(listKeos.size());
    GameData::KEOCOLLECTION kind = keoOf(*tapped).NameCollection;
    if (kind == (*goals)[0].KeoCollection) GameData::NumKeo1 += n;
    if (goals->size() > 1 && kind == (*goals)[1].KeoCollection) GameData::NumKeo2 += n;
    if (Keo1) BoardLook::setChildText(*Keo1, goalText(GameData::NumKeo1, (*goals)[0].Count));
    if (goals->size() > 1 && Keo2) BoardLook::setChildText(*Keo2, goalText(GameData::NumKeo2, (*goals)[1].Count));
}

engine::Routine GameControll::ReturnClick(float time) {
    co_await engine::Wait::seconds(time);
    click = true;
}

// The check must follow the refill, as it judges the filled board and expects a piece in each
// cell.
engine::Routine GameControll::UpdateKeo(float time) {
    co_await engine::Wait::seconds(time);
    refill();
    CheckAfterUpdateList();
}

// Lets each column drop into its holes and tops it up with new pieces. It reads the board once and
// moves each survivor straight to its final row, where the cell-by-cell way would shift it once
// per hole. Taps are not looked at here; only the grid, the pieces' cells and the view change.
void GameControll::refill() {
    const int rows = GameData::MaxRow;
    const int cols = Column;
    const bool fits = rows >= 0 && rows <= kViewRows && cols >= 0 && cols <= kViewColumns &&
                      static_cast<int>(Keos.size()) >= rows &&
                      std::all_of(Keos.begin(), Keos.begin() + rows,
                                  [cols](const auto& row) { return static_cast<int>(row.size()) >= cols; });
    // A grid that the fixed arrays below cannot hold, or one with short rows, goes the
    // cell-by-cell way.
    if (!fits) {
        for (int i = rows - 1; i >= 0; --i) {
            for (int j = cols - 1; j >= 0; --j) {
                if (!Keos[i][j].get()) updateKeo_Column(Keos, i, j);
            }
        }
        return;
    }
    auto at = [](int r, int c) { return static_cast<std::size_t>(r * kViewColumns + c); };
    std::array<engine::SceneObject*, kViewRows * kViewColumns> held{};
    std::array<int, kViewColumns> lowestHole{};
    lowestHole.fill(rows);
    // Runs from the top down, so the last hole noted in a column is its lowest. A column without
    // holes keeps the value rows and is skipped later.
    for (int r = rows - 1; r >= 0; --r) {
        for (int c = 0; c < cols; ++c) {
            held[at(r, c)] = inCell(r, c);
            if (!held[at(r, c)]) lowestHole[static_cast<std::size_t>(c)] = r;
        }
    }
    // Cell by cell, each hole's new piece is made at the top of its column and pushed
    // down by the holes below it that come later: a column ends with what stayed, in
    // order, and then its new pieces in the order they were made.
    std::array<engine::SceneObject*, kViewRows * kViewColumns> fresh{};  // by column, then order made
    std::array<int, kViewColumns> freshCount{};
    // Pieces are made in the same cell order as in the cell-by-cell way, from the top right, so
    // both ways request new pieces in the same sequence.
    for (int i = rows - 1; i >= 0; --i) {
        for (int j = cols - 1; j >= 0; --j) {
            if (!held[at(i, j)]) {
                const auto n = freshCount[static_cast<std::size_t>(j)]++;
                fresh[static_cast<std::size_t>(j * kViewRows + n)] = &newKeo(nullptr, rows - 1, j);
            }
        }
    }
    // Changes only which cell the piece belongs to, in the grid, on the piece and in the view; its
    // transform is left alone.
    auto move = [&](engine::SceneObject& piece, int r, int c) {
        Keos[r][c] = piece.handle();
        Keo& k = keoOf(piece);
        k.Row = r;
        k.Column = c;
        piece.setName(CellName("dau", r, c));
        see(r, c, piece, k);
    };
    for (int c = 0; c < cols; ++c) {
        const int made = freshCount[static_cast<std::size_t>(c)];
        if (made == 0) continue;
        // Survivors below the lowest hole stay put. With nine rows and holes at 2 and 4, row 3
        // goes to 2 and rows 5 to 8 go to 3 to 6; the first new piece then takes row 7 and the
        // second row 8.
        int to = lowestHole[static_cast<std::size_t>(c)];
        for (int r = to + 1; r < rows; ++r) {
            if (engine::SceneObject* piece = held[at(r, c)]) move(*piece, to++, c);
        }
        for (int n = 0; n < made; ++n, ++to) {
            engine::SceneObject& piece = *fresh[static_cast<std::size_t>(c * kViewRows + n)];
            if (to != rows - 1) {
                move(piece, to, c);
            } else {  // the last one made stays where it was made
                Keos[to][c] = piece.handle();
                see(to, c, piece, keoOf(piece));
            }
        }
    }
}

// Fills one hole by shifting the pieces above it down one row until the top or the next gap, and
// makes a new piece there. Going through the holes from the top row down means that everything
// above is already full, so the new piece lands in the top row.
void GameControll::updateKeo_Column(Grid& keos, int x, int y) {
    const bool board = &keos == &Keos;
    while (x < GameData::MaxRow - 1 && keos[x + 1][y].get()) {
        engine::SceneObject* above = keos[x + 1][y].get();
        keos[x][y] = above->handle();
        Keo& k = keoOf(*above);
        k.Row = x;
        k.Column = y;
        above->setName(CellName("dau", x, y));
        // The view describes Keos only, so changes to another grid must not be written into it.
        if (board) see(x, y, *above, k);
        x = x + 1;
    }
    engine::SceneObject& fresh = newKeo(nullptr, x, y);
    keos[x][y] = fresh.handle();
    if (board) see(x, y, fresh, keoOf(fresh));
}

// Writes a piece into the view as it is now. The open flag is a snapshot: a later change of big,
// isCombo or reset does not show until the cell is read again.
void GameControll::see(int r, int c, engine::SceneObject& piece, const Keo& k) const {
    if (r >= kViewRows || c >= kViewColumns) return;
    view_[static_cast<std::size_t>(r * kViewColumns + c)] =
        CellView{piece.id(), k.kindId(), !k.big && !k.isCombo && !k.reset, &piece};
}

// Looks a piece up through the view to save resolving its handle. The cached pointer is used only
// if the departure count still matches and the cell holds the same id; otherwise the handle is
// asked, which gives null for an object that is gone.
engine::SceneObject* GameControll::inCell(int r, int c) const {
    const engine::ObjectHandle& h = Keos[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    if (h.id() == 0) return nullptr;
    // The view holds while no piece left but by putAway (which drops it from the view):
    // a piece it saw under this id is still there, and an id once gone never returns.
    if (r < kViewRows && c < kViewColumns && viewDepartures_ == Keo::departures()) {
        const CellView& v = view_[static_cast<std::size_t>(r * kViewColumns + c)];
        if (v.id == h.id() && v.kind >= 0) return v.object;
        if (v.id == h.id() && v.kind == kNoPiece) return nullptr;
    }
    return h.get();
}

// Looks for a group of three and starts resetList() when there is none. Unlike searchGroup it
// keeps its marks in a local array, so no piece has to be unmarked afterwards.
void GameControll::CheckAfterUpdateList() {
    // The search CheckNull makes, on the view: a piece joins one group at most, and
    // checkList ends as it would (the first group of three, else the last search).
    const auto& view = cellView();
    std::array<bool, kViewRows * kViewColumns> checked{};
    std::array<int, kViewRows * kViewColumns> found{};
    int count = 0;
    const int maxRow = GameData::MaxRow;
    auto search = [&](auto& self, int x, int y, int kind) -> void {
        const auto cell = static_cast<std::size_t>(x * kViewColumns + y);
        // The checked cells are shared by all searches: a start inside a group already counted
        // gives 0, which is right because that group was too small.
        if (view[cell].kind != kind || checked[cell]) return;
        found[static_cast<std::size_t>(count++)] = static_cast<int>(cell);
        checked[cell] = true;
        if (x + 1 < maxRow) self(self, x + 1, y, kind);
        if (x - 1 >= 0) self(self, x - 1, y, kind);
        if (y + 1 < Column) self(self, x, y + 1, kind);
        if (y - 1 >= 0) self(self, x, y - 1, kind);
        if (x - 1 >= 0 && y + 1 < Column) self(self, x - 1, y + 1, kind);
        if (x - 1 >= 0 && y - 1 >= 0) self(self, x - 1, y - 1, kind);
        if (x + 1 < maxRow && y + 1 < Column) self(self, x + 1, y + 1, kind);
        if (x + 1 < maxRow && y - 1 >= 0) self(self, x + 1, y - 1, kind);
    };
    for (int i = Row - 1; i >= 0; --i) {
        for (int j = Column - 1; j >= 0; --j) {
            count = 0;
            const int kind = view[static_cast<std::size_t>(i * kViewColumns + j)].kind;
            if (kind == kNotAPiece) keoOf(*Keos[i][j].get());  // throws, naming the object
            if (kind >= 0) search(search, i, j, kind);
            // The last cell stores its result even when it is too small, so without a group
            // checkList ends with at most two pieces.
            if (count >= kSmallestGroup || (i == 0 && j == 0)) {
                checkList.clear();
                for (int n = 0; n < count; ++n) {
                    const int cell = found[static_cast<std::size_t>(n)];
                    checkList.push_back(Keos[cell / kViewColumns][cell % kViewColumns]);
                }
            }
            if (count >= kSmallestGroup) return;
        }
    }
    startRoutine(resetList());
}

// The same search as a tap's, but with isCheck as its mark, so it neither sees nor disturbs
// addtoList. It adds to checkList without clearing it.
void GameControll::CheckNull(engine::SceneObject* keo, int x, int y, const std::string& type) {
    cellView();
    std::uint64_t looked = 0;
    searchGroup(keo, x, y, Keo::kindNumber(type), &Keo::isCheck, checkList, looked);
}

// Replaces the whole board: flags every piece, has them put away after 0.28 s and fills a new grid
// at 0.3 s. Until then Keos still holds the old handles, which resolve to nothing once their
// objects are gone.
engine::Routine GameControll::resetList() {
    std::vector<engine::ObjectHandle> leaving;
    for (auto& row : Keos) {
        for (auto& cell : row) {
            engine::SceneObject* o = cell.get();
            if (!o) continue;
            keoOf(*o).reset = true;
            // The ids do not change when reset is set, so without this the view would go on
            // showing these pieces as open.
            viewDepartures_ = ~std::uint64_t{0};  // the pieces are leaving: read them again
            leaving.push_back(cell);
        }
    }
    startRoutine(putAwayAfter(std::move(leaving), kRebuildDestroyDelay));
    SoundController::instance().Play(SoundController::CLIP::CLEAR);
    co_await engine::Wait::seconds(kRebuildWait);
    listKeos.clear();
    Keos = emptyGrid();
    for (int i = 0; i < Row; ++i) {
        for (int j = 0; j < Column; ++j) Keos[i][j] = createPiece(i, j, Entry::Rebuild).handle();
    }
}

void GameControll::putAway(engine::SceneObject& piece) {
    // The view stays whole when this piece is the only one to go (the pool may
    // destroy it): its cell, if it still shows it, is read again.
    const bool whole = viewDepartures_ == Keo::departures();
    const std::uint64_t id = piece.id();
    keoOf(piece).leave();
    pool_.put(piece);
    if (!whole) return;
    for (CellView& cell : view_) {
        if (cell.id == id) cell = CellView{};
    }
    // Catches up with the count, so this departure alone does not force a full reading of the
    // board.
    viewDepartures_ = Keo::departures();
}

// Brings the view up to date and returns it. Normally it reads only the cells whose handle id
// changed; after a departure it has not accounted for, it reads them all. Cells outside a smaller
// grid count as empty.
const std::array<GameControll::CellView, GameControll::kViewRows * GameControll::kViewColumns>& GameControll::cellView()
    const {
    const int rows = static_cast<int>(Keos.size());
    const int cols = rows > 0 ? static_cast<int>(Keos[0].size()) : 0;
    if (rows > kViewRows || cols > kViewColumns) throw engine::Error("a board larger than 9 x 7");
    // Here the name means that the whole view must be read again; in putAway it means that the
    // view still holds.
    const bool whole = viewDepartures_ != Keo::departures();
    viewDepartures_ = Keo::departures();
    // Every search of a clear begins here, so the pass over cells that still hold is
    // kept to a load and a compare each.
    for (int r = 0; r < kViewRows; ++r) {
        const engine::ObjectHandle* handles = r < rows ? Keos[static_cast<std::size_t>(r)].data() : nullptr;
        const int inRow =
            r < rows ? std::min(static_cast<int>(Keos[static_cast<std::size_t>(r)].size()), kViewColumns) : 0;
        const CellView* cells = &view_[static_cast<std::size_t>(r * kViewColumns)];
        for (int c = 0; c < kViewColumns; ++c) {
            const engine::ObjectHandle* h = c < inRow ? handles + c : nullptr;
            if (!whole && cells[c].id == (h ? h->id() : 0)) continue;
            readCell(r, c, h);
        }
    }
    return view_;
}

// The id is stored even when the object is gone, so later passes see an unchanged cell and skip
// it. An object without a Keo is marked as such, which lets CheckAfterUpdateList report it.
void GameControll::readCell(int r, int c, const engine::ObjectHandle* h) const {
    CellView& cell = view_[static_cast<std::size_t>(r * kViewColumns + c)];
    cell = CellView{h ? h->id() : 0};
    engine::SceneObject* o = h ? h->get() : nullptr;
    if (!o) return;
    if (const Keo* k = o->getComponent<Keo>()) {
        see(r, c, *o, *k);
    } else {
        cell.kind = kNotAPiece;
    }
}

// Works on handles, so a piece destroyed during the wait, for instance by restart(), is passed
// over.
engine::Routine GameControll::putAwayAfter(std::vector<engine::ObjectHandle> pieces, float delay) {
    co_await engine::Wait::seconds(delay);
    co_await engine::Wait::endOfFrame();  // where the frame's destructions are due
    for (auto& h : pieces) {
        if (engine::SceneObject* o = h.get()) putAway(*o);
    }
}

// Sets the second to compare with after 1.2 s, ahead of the first comparison in UpDateTimePlay at
// 1.5 s, so that the first one does not count against an unset or old value.
engine::Routine GameControll::setOldTime() {
    co_await engine::Wait::seconds(1.2f);
    oldTime = engine().wallClock().now().second;
}

// Shows the time, waits and takes off one if the wall clock's second has changed. Of all the
// routines that wake within second 13, the first finds 12 in oldTime and lowers 60 to 59; the
// others find 13 and do nothing.
engine::Routine GameControll::UpDateTimePlay() {
    if (txtTimer) BoardLook::setText(*txtTimer, std::to_string(timeplay));
    co_await engine::Wait::seconds(1.5f);
    // The routine that brings the time down to 0 does not end the level; the next one to wake
    // does.
    if (timeplay <= 0) {
        isGameOver = true;
        co_return;
    }
    newTime = engine().wallClock().now().second;
    // Tests for a difference, not an amount: the step from 59 to 0 counts like any other, and a
    // gap of several seconds costs only one.
    if (newTime != oldTime) {
        timeplay = timeplay - 1;
        oldTime = newTime;
    }
}
