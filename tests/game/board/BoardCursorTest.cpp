#include <gtest/gtest.h>

#include <cstdint>

#include "BoardFixture.h"
#include "game/board/AutoPlayer.h"
#include "game/board/BoardCursor.h"
#include "game/board/MainGame.h"
#include "game/levels/LevelTable.h"
#include "game/scenes/MainGameScene.h"
#include "game/state/SceneIds.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/Prefs.h"
#include "support/NoonClock.h"

using boardtest::BoardFixture;

namespace {

// Counts the frames in which the pointer went down.
class PointerWatch : public engine::Component {
  public:
    int downs = 0;
    void update() override {
        if (engine().input().pointerDownRaw()) ++downs;
    }
};

class BoardCursorTest : public BoardFixture {
  protected:
    BoardCursor& cursor() {
        if (!cursor_) cursor_ = &e().createObject("BoardCursor").addComponent<BoardCursor>();
        return *cursor_;
    }
    void key(engine::Key k, int times = 1) {
        for (int i = 0; i < times; ++i) e().input().queueKey(k);
        step();
    }
    bool drawn() { return cursor().gameObject().getComponent<engine::SpriteRenderer>()->isActiveAndEnabled(); }

    BoardCursor* cursor_ = nullptr;
};

// No two neighbours share a kind, but for a row of three Tao from the centre cell
// to the right.
std::vector<int> tripleAtTheCentre() {
    std::vector<int> k;
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 7; ++c) k.push_back((r % 2) * 2 + (c % 2));
    }
    for (int c = 3; c < 6; ++c) k[static_cast<std::size_t>(4 * 7 + c)] = boardtest::Tao;
    return k;
}

}  // namespace

TEST_F(BoardCursorTest, ArrowsMoveFromTheCentreAndStopAtTheEdges) {
    cursor();
    board();
    settle();
    EXPECT_EQ(cursor().row, 4);
    EXPECT_EQ(cursor().column, 3);
    EXPECT_FALSE(drawn());  // not before the keyboard is used
    struct Case {
        engine::Key key;
        int times, row, column;
    } cases[] = {{engine::Key::kLeft, 2, 4, 1}, {engine::Key::kLeft, 5, 4, 0},  {engine::Key::kDown, 9, 0, 0},
                 {engine::Key::kUp, 20, 8, 0},  {engine::Key::kRight, 9, 8, 6}, {engine::Key::kDown, 1, 7, 6}};
    for (const Case& c : cases) {
        key(c.key, c.times);
        EXPECT_EQ(cursor().row, c.row);
        EXPECT_EQ(cursor().column, c.column);
    }
    EXPECT_TRUE(drawn());
    // Over the piece of its cell.
    auto& b = *e().findObjectOfType<GameControll>();
    const engine::Vec3 at = cursor().transform().position();
    const engine::Vec3 home = keo(b, 7, 6).homePosition();
    EXPECT_NEAR(at.x, home.x, 1e-4f);
    EXPECT_NEAR(at.y, home.y, 1e-4f);

    // The pointer hides it; the next key shows it where it was.
    e().input().queuePointerMove({3.0f, 3.0f});
    step();
    EXPECT_FALSE(drawn());
    key(engine::Key::kUp);
    EXPECT_TRUE(drawn());
    EXPECT_EQ(cursor().row, 8);
}

TEST_F(BoardCursorTest, SpaceOrEnterTapsThePieceUnderItAsThePointerWould) {
    cursor();
    nextKinds(tripleAtTheCentre(), boardtest::Ngo);
    auto& b = board();
    settle();
    // Paused: the keys do nothing, as a tap would do nothing.
    GameControll::isPause = true;
    key(engine::Key::kSpace);
    EXPECT_TRUE(b.click);
    GameControll::isPause = false;

    key(engine::Key::kSpace);
    EXPECT_EQ(b.listKeos.size(), 3u);
    EXPECT_FALSE(b.click);
    EXPECT_FALSE(b.Keos[4][3]);  // emptied at once, as after a tap
    // Locked while the group clears: Enter is dropped as a tap would be.
    key(engine::Key::kLeft);
    key(engine::Key::kEnter);
    EXPECT_EQ(b.listKeos.size(), 3u);
    wait(1.0f);
    EXPECT_EQ(GameData::Score, GameControll::groupPoints(3, GameData::BaseScore));

    // A lone piece only pulses, as a tapped one does.
    key(engine::Key::kEnter);
    EXPECT_EQ(b.listKeos.size(), 1u);
    EXPECT_TRUE(b.click);
}

TEST_F(BoardCursorTest, LevelOneIsWonByTheKeyboardAlone) {
    // A plain random source (the fixture's cycles), so the board looks like a real one.
    std::uint32_t seed = 20261224u;
    e().random().setSource([&seed](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(hi - lo));
    });
    testsupport::noonClock(e());
    // The panel records the win before it offers the next level.
    engine::MemoryPreferenceStore store;
    engine::Prefs::Binding storeBinding{&store};
    e().scenes().add(SceneIds::kMainGame.index, SceneIds::kMainGame.name, MainGameScene::build);
    const LevelDefinition* level = LevelTable::game().level(1);
    ASSERT_NE(level, nullptr);
    level->applyToGameData();
    MainGame::isrestart = true;
    e().loadSceneNow(SceneIds::kMainGame.name);
    auto& watch = e().createObject("Watch").addComponent<PointerWatch>();
    auto& bot = e().createObject("Bot").addComponent<AutoPlayer>();
    bot.byKeys = true;

    engine::SceneObject* next = nullptr;
    for (int n = 0; n < 60 * 200 && !(next && next->activeInHierarchy()); ++n) {
        step();
        if (!next) next = e().find("Next");
    }
    MainGame::isrestart = false;
    ASSERT_TRUE(next && next->activeInHierarchy()) << "score " << GameData::Score << " of " << GameData::TargetScore;
    EXPECT_GE(GameData::Score, GameData::TargetScore);
    EXPECT_GT(bot.taps, 20);
    EXPECT_EQ(watch.downs, 0);
}
