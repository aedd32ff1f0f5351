#include <gtest/gtest.h>

#include <array>
#include <set>

#include "BoardFixture.h"
#include "game/board/AutoPlayer.h"
#include "game/board/GameControll.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"

using boardtest::BoardFixture;
using boardtest::kFrame;

namespace {

// No two neighbours (diagonals included) share a kind: a board without a move, in
// the four kinds Dau, Dua, Hanh and Ngo. Ot and Tao are left free for the shapes a
// test draws on it.
int noMoveKind(int r, int c) { return (r % 2) * 2 + (c % 2); }
std::vector<int> noMoveKinds() {
    std::vector<int> k;
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 7; ++c) k.push_back(noMoveKind(r, c));
    }
    return k;
}
void put(std::vector<int>& kinds, int r, int c, int kind) { kinds[static_cast<std::size_t>(r * 7 + c)] = kind; }

// Two groups of three far apart: Tao at the left of the bottom row, Ot at the right
// of the top row.
std::vector<int> twoTriples() {
    auto kinds = noMoveKinds();
    for (int c = 0; c < 3; ++c) put(kinds, 0, c, boardtest::Tao);
    for (int c = 4; c < 7; ++c) put(kinds, 8, c, boardtest::Ot);
    return kinds;
}

}  // namespace

class GameControllTest : public BoardFixture {};

TEST_F(GameControllTest, GroupPointsWithCombosThatKeepGrowing) {
    const int expected[] = {0, 0, 0, 30, 40, 50, 60, 90, 120, 150, 180, 210, 240, 270};
    for (int n = 3; n <= 13; ++n) EXPECT_EQ(GameControll::groupPoints(n, 10), expected[n]) << n;
    EXPECT_GT(GameControll::groupPoints(12, 10), GameControll::groupPoints(11, 10));
    EXPECT_EQ(GameControll::groupPoints(7, 20), 180);  // the double-points booster doubles every value
}

TEST_F(GameControllTest, GroupSearchFollowsCornersAndTheNeighbourOrder) {
    auto kinds = noMoveKinds();
    // A diagonal chain of Tao from (0,0) to (2,2), and one more Tao at (1,3): corner contacts only.
    for (auto [r, c] : {std::pair{0, 0}, {1, 1}, {2, 2}, {1, 3}}) put(kinds, r, c, boardtest::Tao);
    nextKinds(kinds, 0);
    auto& b = board();
    settle();
    b.tapPiece(*b.Keos[1][1].get());
    // From (1,1) the lower-left neighbour comes before the upper-right one, and (2,2) reaches (1,3).
    ASSERT_EQ(b.listKeos.size(), 4u);
    std::vector<std::pair<int, int>> cells;
    for (auto& h : b.listKeos) cells.emplace_back(h->getComponent<Keo>()->Row, h->getComponent<Keo>()->Column);
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{1, 1}, {0, 0}, {2, 2}, {1, 3}}));
}

TEST_F(GameControllTest, OneKindEverywhereIsOneGroupOfSixtyThreeFoundOnce) {
    nextKinds({}, boardtest::Tao);
    auto& b = board();
    settle();
    b.tapPiece(*b.Keos[4][3].get());
    std::set<std::uint64_t> unique;
    for (auto& h : b.listKeos) unique.insert(h.id());
    EXPECT_EQ(b.listKeos.size(), 63u);
    EXPECT_EQ(unique.size(), 63u);
    EXPECT_EQ(GameControll::Score, GameControll::groupPoints(63, 10));
    EXPECT_FLOAT_EQ(b.time_Eat_Keo, 0.3f);
}

// The bot's listing: every group of three or more, once, at its first cell in reading
// order, and no group joined across the board's edges (the right end of a row does not
// touch the left end of the next, nor the top right corner the top left).
TEST_F(GameControllTest, TheBotListsWholeGroupsAndNoneAcrossTheEdges) {
    using Cells = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        Cells ot;
        std::vector<std::array<int, 3>> groups;  // row, column, size
    };
    const Case cases[] = {
        {"no move", {}, {}},
        {"a diagonal line", {{0, 0}, {1, 1}, {2, 2}}, {{0, 0, 3}}},
        {"up the left edge and along the top",
         {{2, 0}, {3, 0}, {4, 0}, {8, 4}, {8, 5}, {8, 6}},
         {{2, 0, 3}, {8, 4, 3}}},
        {"a row's end beside the next row's start", {{3, 5}, {3, 6}, {4, 0}, {4, 1}}, {}},
        {"the top right corner beside the top left", {{7, 5}, {8, 6}, {8, 0}, {8, 1}}, {}},
        {"one group of five through a corner", {{5, 2}, {6, 3}, {6, 4}, {7, 4}, {7, 5}}, {{5, 2, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto kinds = noMoveKinds();
        for (auto [r, col] : c.ot) put(kinds, r, col, boardtest::Ot);
        nextKinds(kinds, 0);
        auto& b = board();
        std::vector<std::array<int, 3>> found;
        for (const AutoPlayer::Cell& g : AutoPlayer::groups(b)) found.push_back({g.row, g.column, g.size});
        EXPECT_EQ(found, c.groups);
        e().destroy(b.gameObject());
        step();
    }
}

// The bot reads the kinds the board keeps beside its grid: a piece that leaves the
// board any way at all is no longer part of a group.
TEST_F(GameControllTest, ThePiecesTheBotSeesAreThoseStillOnTheBoard) {
    nextKinds(twoTriples(), 0);
    auto& b = board();
    ASSERT_EQ(AutoPlayer::groups(b).size(), 2u);
    e().destroy(*b.Keos[0][1].get());  // the Tao line loses its middle
    step();
    auto left = AutoPlayer::groups(b);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].row, 8);
    b.putAway(*b.Keos[8][5].get());  // and the Ot line, with its handle left in the grid
    EXPECT_TRUE(AutoPlayer::groups(b).empty());
}

TEST_F(GameControllTest, ATooSmallGroupOnlyPulsesAndDoesNotLock) {
    nextKinds(noMoveKinds(), 0);
    auto& b = board();
    settle();
    const int nopes = SoundController::Intance->timesNopePlayed();
    tapCell(b, 4, 3);
    // Told softly that it clears nothing.
    EXPECT_EQ(SoundController::Intance->timesNopePlayed(), nopes + 1);
    EXPECT_EQ(b.listKeos.size(), 1u);
    EXPECT_TRUE(b.click);
    EXPECT_EQ(GameControll::Score, 0);
    EXPECT_FALSE(keo(b, 4, 3).addtoList);
    step();
    // The tapped candy pulses; its neighbours do not.
    auto pulsing = [&](int r, int c) {
        auto* a = b.Keos[r][c]->getComponent<engine::Animator>();
        return a && a->isPlaying() && a->currentState() == "Scale";
    };
    EXPECT_TRUE(pulsing(4, 3));
    EXPECT_FALSE(pulsing(4, 4));
    EXPECT_FALSE(pulsing(3, 3));
}

// A pulse grows the piece about the centre of its own cell: a top-row piece stays in
// the frame and a bottom-row one off its neighbour's cell.
TEST_F(GameControllTest, ThePulseOfATooSmallGroupStaysInsideItsCell) {
    nextKinds(noMoveKinds(), 0);
    auto& b = board();
    settle();
    settle();
    for (auto [row, column] : {std::pair{8, 3}, std::pair{0, 6}, std::pair{0, 0}}) {
        SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
        const engine::Vec3 home = b.Keos[row][column]->transform().position();
        ASSERT_LT((home - b.Keos[row][column]->getComponent<Keo>()->homePosition()).sqrMagnitude(), 1e-6f);
        tapCell(b, row, column);
        bool pulsed = false;
        for (int frame = 0; frame < 30; ++frame) {
            step();
            auto* a = b.Keos[row][column]->getComponent<engine::Animator>();
            pulsed = pulsed || (a && a->isPlaying());
            const engine::Vec3 at = b.Keos[row][column]->transform().position();
            EXPECT_LT((at - home).sqrMagnitude(), 1e-6f) << "frame " << frame;
        }
        EXPECT_TRUE(pulsed);
    }
}

// The shown score climbs with game time, not with frames: a slow machine shows the
// same score a second later as a fast one.
TEST_F(GameControllTest, PendingPointsReachTheShownScoreAtTheSamePaceAtAnyFrameRate) {
    for (int fps : {30, 60, 120}) {
        SCOPED_TRACE(fps);
        frameTime = 1.0f / static_cast<float>(fps);
        nextKinds(noMoveKinds(), 0);
        auto& b = board();
        GameControll::Score = 1000;
        wait(1.0f);
        EXPECT_NEAR(GameData::Score, 200, 10);
        EXPECT_EQ(GameData::Score + GameControll::Score, 1000);
        wait(5.0f);
        EXPECT_EQ(GameData::Score, 1000);
        EXPECT_EQ(GameControll::Score, 0);
        e().destroy(b.gameObject());
        step();
    }
}

TEST_F(GameControllTest, AVerticalLineOfThreeDropsItsColumnAndRefillsFromTheTop) {
    auto kinds = noMoveKinds();
    for (int r = 0; r < 3; ++r) put(kinds, r, 2, boardtest::Tao);  // a line in column 2
    nextKinds(kinds, boardtest::Ngo);
    auto& b = board();
    settle();
    std::vector<std::string> before;
    for (int c = 0; c < 7; ++c) before.push_back(kindAt(b, 5, c));
    std::vector<std::uint64_t> aboveIds;
    for (int r = 3; r < 9; ++r) aboveIds.push_back(b.Keos[r][2].id());
    const int nopes = SoundController::Intance->timesNopePlayed();
    tapCell(b, 0, 2);
    EXPECT_EQ(SoundController::Intance->timesNopePlayed(), nopes) << "a clear is no \"no\"";
    EXPECT_FALSE(b.click);
    EXPECT_FALSE(b.Keos[0][2]);  // emptied at once
    wait(0.2f);                  // the clear lasts 0.15 s, then the refill runs
    EXPECT_TRUE(b.click);
    for (int r = 0; r < 6; ++r) EXPECT_EQ(b.Keos[r][2].id(), aboveIds[static_cast<std::size_t>(r)]) << r;
    for (int r = 6; r < 9; ++r) EXPECT_EQ(kindAt(b, r, 2), "Ngo") << r;
    EXPECT_EQ(b.Keos[0][2]->name(), "dau0_2");
    for (int c = 0; c < 7; ++c) {
        if (c != 2) {
            EXPECT_EQ(kindAt(b, 5, c), before[static_cast<std::size_t>(c)]);
        }
    }
    settle();
    for (int r = 0; r < 9; ++r) {
        EXPECT_EQ(b.Keos[r][2]->transform().position(), keo(b, r, 2).homePosition()) << "row " << r << " landed";
    }
}

// The refill moves each piece once; the board it leaves is the one the cell-by-cell
// refill leaves: the same pieces (by id) in the same cells, under the same names,
// landing in the same places.
TEST_F(GameControllTest, TheRefillLeavesTheBoardTheCellByCellRefillLeaves) {
    using Cells = std::vector<std::pair<int, int>>;
    enum class Gone { PutAway, PutAwayHandleLeft, DestroyedHandleLeft };
    struct Case {
        const char* what;
        Cells holes;
        Gone gone = Gone::PutAway;
    };
    const Cells apart = {{1, 3}, {5, 3}, {3, 0}, {4, 0}, {8, 6}, {7, 1}, {0, 1}};
    const std::vector<Case> cases = {
        {"a line of three", {{0, 2}, {1, 2}, {2, 2}}},
        {"holes apart in a column, two columns, the top cell", apart},
        {"a whole column", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}}},
        {"an L", {{4, 2}, {4, 3}, {4, 4}, {5, 4}}},
        {"put away, their handles left in the grid", apart, Gone::PutAwayHandleLeft},
        {"destroyed, their handles left in the grid", apart, Gone::DestroyedHandleLeft},
    };
    struct Held {
        std::uint64_t id;
        std::string kind, name;
        int row, column;
        engine::Vec3 placed, landed;
        bool operator==(const Held&) const = default;
    };
    auto refilled = [&](const Case& test, bool cellByCell) {
        TearDown();
        counter_ = 0;
        SetUp();
        auto& b = board();
        settle();
        b.cellView();  // the view as the clear's searches leave it
        for (auto [r, c] : test.holes) {
            engine::SceneObject* o = b.Keos[r][c].get();
            if (test.gone == Gone::PutAway) b.Keos[r][c] = {};
            if (test.gone == Gone::DestroyedHandleLeft) {
                e().destroy(*o);
            } else {
                b.putAway(*o);
            }
        }
        if (test.gone == Gone::DestroyedHandleLeft) step();
        if (cellByCell) {
            for (int i = GameData::MaxRow - 1; i >= 0; --i) {
                for (int j = GameControll::Column - 1; j >= 0; --j) {
                    if (!b.Keos[i][j].get()) b.updateKeo_Column(b.Keos, i, j);
                }
            }
        } else {
            b.refill();
        }
        std::vector<Held> cells;
        for (int r = 0; r < 9; ++r) {
            for (int c = 0; c < 7; ++c) {
                engine::SceneObject* o = b.Keos[r][c].get();
                EXPECT_NE(o, nullptr) << r << "," << c;
                if (!o) return cells;
                const Keo& k = keo(b, r, c);
                cells.push_back(Held{o->id(), k.type, o->name(), k.Row, k.Column, o->transform().position(), {}});
            }
        }
        settle();
        for (Held& h : cells) h.landed = b.Keos[h.row][h.column]->transform().position();
        // What the searches read of the board is what it holds.
        const auto view = b.cellView();
        for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(view[i].id, cells[i].id) << i;
        return cells;
    };
    for (const Case& test : cases) {
        const char* what = test.what;
        const auto byCell = refilled(test, true);
        const auto once = refilled(test, false);
        ASSERT_EQ(once.size(), byCell.size()) << what;
        for (std::size_t i = 0; i < once.size(); ++i) {
            const Held& a = once[i];
            const Held& x = byCell[i];
            EXPECT_TRUE(a == x) << what << ": cell " << i / 7 << "," << i % 7 << " holds " << a.name << " (" << a.kind
                                << ", id " << a.id << ") where cell by cell it holds " << x.name << " (" << x.kind
                                << ", id " << x.id << ")";
        }
    }
}

TEST_F(GameControllTest, ARefillPieceStartsHighAboveItsHome) {
    nextKinds({}, boardtest::Dau);
    auto& b = board();
    auto& top = b.newKeo(nullptr, 8, 4);
    Keo* k = top.getComponent<Keo>();
    engine::Vec3 d = top.transform().position() - k->homePosition();
    EXPECT_NEAR(d.y, 4.76f, 1e-4);
    EXPECT_NEAR(d.x, 0.0f, 1e-5);
    auto& low = b.newKeo(nullptr, 1, 4);
    engine::Vec3 off = low.transform().position() - low.getComponent<Keo>()->homePosition();
    EXPECT_LT(off.sqrMagnitude(), 1e-10f);
}

TEST_F(GameControllTest, LevelStartPositionsComeFromAboveAndOddColumnsHigher) {
    nextKinds({}, boardtest::Dau);
    e().time().setTimeScale(0.0f);  // nothing moves in the frame of the layout
    auto& b = board();
    auto lift = [&](int r, int c) {
        Keo& k = keo(b, r, c);
        return k.gameObject().transform().position().y - k.homePosition().y;
    };
    float halfCell = keo(b, 0, 1).extents().y;
    EXPECT_NEAR(lift(0, 0), 5.0f, 1e-4);
    EXPECT_NEAR(lift(0, 1), 5.0f + halfCell, 1e-4);
    e().time().setTimeScale(1.0f);
    settle();
    EXPECT_EQ(b.Keos[0][1]->transform().position(), keo(b, 0, 1).homePosition());
}

TEST_F(GameControllTest, PointsOfAClearJoinThoseStillOnTheirWay) {
    nextKinds(twoTriples(), boardtest::Ngo);
    auto& b = board();
    settle();
    tapCell(b, 0, 0);
    wait(0.2f);
    tapCell(b, 8, 5);
    wait(3.0f);
    EXPECT_EQ(GameData::Score, 60);  // 30 + 30, none lost
}

TEST_F(GameControllTest, CollectionCountsBothGoalsOfTheSameKindAndIgnoresOthers) {
    using C = GameData::Collection;
    using K = GameData::KEOCOLLECTION;
    GameData::MissionType = GameData::MISSIONTYPE::COLLECTION;
    GameData::KeoCollection = std::make_shared<std::vector<C>>(std::vector<C>{C(K::TAO, 10), C(K::TAO, 20)});
    auto kinds = noMoveKinds();
    for (int c = 0; c < 3; ++c) put(kinds, 0, c, boardtest::Tao);
    for (int c = 4; c < 7; ++c) put(kinds, 0, c, boardtest::Ot);
    nextKinds(kinds, boardtest::Hanh);
    auto& b = board();
    settle();
    tapCell(b, 0, 5);  // Ot: no goal
    wait(0.3f);
    EXPECT_EQ(GameData::NumKeo1, 0);
    EXPECT_EQ(GameData::NumKeo2, 0);
    tapCell(b, 0, 1);
    EXPECT_EQ(GameData::NumKeo1, 3);
    EXPECT_EQ(GameData::NumKeo2, 3);
}

TEST_F(GameControllTest, NoMoveLeftRebuildsOnceWithTheClearSound) {
    auto seq = noMoveKinds();
    for (int c = 0; c < 3; ++c) put(seq, 0, c, boardtest::Tao);
    // Clearing row 0 of columns 0..2 drops them by a row; the refills of (8,2), (8,1) and
    // (8,0) continue that shifted pattern, so the board has no move left.
    seq.insert(seq.end(), {noMoveKind(9, 2), noMoveKind(9, 1), noMoveKind(9, 0)});
    auto rebuilt = noMoveKinds();
    seq.insert(seq.end(), rebuilt.begin(), rebuilt.end());
    nextKinds(seq, boardtest::Tao);
    auto& b = board();
    settle();
    std::uint64_t oldCentre = b.Keos[4][4].id();
    tapCell(b, 0, 0);
    wait(0.2f);  // the refill and the move check have run
    EXPECT_TRUE(keo(b, 4, 4).reset);
    EXPECT_EQ(SoundController::Intance->timesPlayed(SoundController::CLIP::CLEAR), 1);
    wait(0.4f);
    EXPECT_NE(b.Keos[4][4].id(), oldCentre);
    EXPECT_EQ(e().findAllWithTag("keo").size(), 63u);
    EXPECT_FALSE(AutoPlayer::bestGroup(b).has_value());
    std::uint64_t rebuiltCentre = b.Keos[4][4].id();
    wait(1.0f);  // a rebuilt board without a move stays
    EXPECT_EQ(b.Keos[4][4].id(), rebuiltCentre);
    EXPECT_EQ(e().findAllWithTag("keo").size(), 63u);
}

TEST_F(GameControllTest, ATapDuringTheClickLockIsDropped) {
    nextKinds(twoTriples(), boardtest::Ngo);
    auto& b = board();
    settle();
    tapCell(b, 0, 0);
    tapCell(b, 8, 5);  // locked: dropped, not queued
    wait(1.0f);
    EXPECT_EQ(keo(b, 8, 5).type, "Ot");
    EXPECT_EQ(GameData::Score, 30);
}

TEST_F(GameControllTest, ClearedPiecesComeBackAsLaterRefillsAsIfNew) {
    nextKinds(twoTriples(), boardtest::Tao);
    auto& b = board();
    settle();
    struct Marked : engine::Component {};
    std::vector<engine::ObjectHandle> cleared{b.Keos[0][0], b.Keos[0][1], b.Keos[0][2]};
    for (auto& h : cleared) h->addComponent<Marked>();
    tapCell(b, 0, 0);
    wait(0.2f);
    for (auto& h : cleared) EXPECT_FALSE(h) << "a cleared piece is gone for whoever held it";
    settle();
    tapCell(b, 8, 5);  // its refills are three Tao, like the three pieces put away
    wait(0.2f);
    settle();
    EXPECT_EQ(e().findAllWithTag("keo").size(), 63u);
    // Each refill is drawn above the pieces that were there before it, as a new one is.
    std::uint64_t newest = 0;
    std::uint64_t oldestRefill = UINT64_MAX;
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 7; ++c) {
            auto* sprite = b.Keos[r][c]->getComponent<engine::SpriteRenderer>();
            ASSERT_NE(sprite, nullptr);
            const bool refill = r == 8 && c >= 4;
            if (refill) {
                EXPECT_EQ(kindAt(b, r, c), "Tao");
                EXPECT_EQ(sprite->sortingOrder(), 1);
                EXPECT_EQ(b.Keos[r][c]->transform().position(), keo(b, r, c).homePosition());
                EXPECT_FALSE(keo(b, r, c).big);
                EXPECT_NE(b.Keos[r][c]->getComponent<Marked>(), nullptr) << "the same piece, back";
                oldestRefill = std::min(oldestRefill, sprite->sequence());
            } else {
                newest = std::max(newest, sprite->sequence());
            }
        }
    }
    EXPECT_GT(oldestRefill, newest);
}

TEST_F(GameControllTest, BackKeyAndATapInOneFrameBothCount) {
    auto kinds = noMoveKinds();
    for (int c = 0; c < 3; ++c) put(kinds, 0, c, boardtest::Tao);
    nextKinds(kinds, boardtest::Ngo);
    auto& b = board();
    settle();
    engine::SceneObject* o = b.Keos[0][1].get();
    e().input().queueBack();
    e().input().queueTap(BoardLook::worldToScreen(e(), o->transform().position()));
    step();
    EXPECT_TRUE(GameControll::isPause);
    EXPECT_FALSE(b.click);  // the tap was handled in that frame
}

TEST_F(GameControllTest, FocusLossPausesAPlayingLevel) {
    nextKinds(noMoveKinds(), 0);
    board();
    e().queueFocus(false);
    step();
    EXPECT_TRUE(GameControll::isPause);
}
