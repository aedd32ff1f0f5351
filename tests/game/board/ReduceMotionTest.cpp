#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "game/GameSettings.h"
#include "game/ui/ReduceMotion.h"
#include "platform/core/Settings.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/Prefs.h"
#include "support/NoonClock.h"

using boardtest::BoardFixture;

namespace {

class ReduceMotionTest : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        // From the start of each run, so both runs see the same seconds.
        testsupport::noonClock(e(), &origin_);
    }

    // What play does, frame by frame, after a tap on a line of three: the click
    // lock, the score, the clock and the kinds of the tapped column.
    struct Trace {
        std::vector<bool> click;
        std::vector<int> score;
        std::vector<int> clock;
        std::vector<std::string> column;
        bool landedAtOnce = false;
        float clearedScale = 0.0f;
        float clearedAlpha = 1.0f;
    };
    Trace play(bool lessMotion) {
        ReduceMotion::set(lessMotion);
        std::vector<int> kinds;
        for (int r = 0; r < 9; ++r) {
            for (int c = 0; c < 7; ++c) kinds.push_back((r % 2) * 2 + (c % 2));
        }
        for (int r = 0; r < 3; ++r) kinds[static_cast<std::size_t>(r * 7 + 2)] = boardtest::Tao;
        nextKinds(kinds, boardtest::Ngo);
        origin_ = e().time().unscaledTime();
        auto& b = board();
        settle();
        engine::SceneObject* cleared = b.Keos[1][2].get();
        const float scaleBefore = cleared->transform().localScale().x;
        tapCell(b, 0, 2);
        Trace t;
        step(6);
        t.clearedScale = cleared->transform().localScale().x / scaleBefore;
        t.clearedAlpha = cleared->getComponent<engine::SpriteRenderer>()->color().a;
        int sinceRefill = -1;
        for (int i = 0; i < 120; ++i) {
            step();
            t.click.push_back(b.click);
            t.score.push_back(GameData::Score);
            t.clock.push_back(b.timeplay);
            if (sinceRefill < 0 && b.click) sinceRefill = 0;
            // The frame after the refill came, the pieces' first step: home already?
            if (sinceRefill >= 0 && sinceRefill++ == 1) {
                t.landedAtOnce = true;
                for (int r = 0; r < 9; ++r) {
                    engine::SceneObject* o = b.Keos[r][2].get();
                    if (!o || (o->transform().position() - keo(b, r, 2).homePosition()).sqrMagnitude() > 1e-6f)
                        t.landedAtOnce = false;
                }
            }
        }
        for (int r = 0; r < 9; ++r) t.column.push_back(kindAt(b, r, 2));
        e().destroy(b.gameObject());
        step();
        return t;
    }

    engine::MemoryPreferenceStore store_;
    engine::Prefs::Binding storeBinding_{&store_};
    double origin_ = 0;
};

}  // namespace

TEST_F(ReduceMotionTest, TheChoiceIsStoredAndOtherwiseTheSettingDecides) {
    engine::Settings& settings = engine::Settings::global();
    const std::string before = settings.get(game::setting::kReduceMotion);
    settings.set(game::setting::kReduceMotion, "1");
    EXPECT_TRUE(ReduceMotion::on());
    ReduceMotion::set(false);
    EXPECT_FALSE(ReduceMotion::on());
    EXPECT_EQ(engine::Prefs::getInt("REDUCE_MOTION", -1), 0);
    settings.set(game::setting::kReduceMotion, "0");
    ReduceMotion::set(true);
    EXPECT_TRUE(ReduceMotion::on());
    settings.set(game::setting::kReduceMotion, before);
}

// The answer is kept between calls (every piece asks every frame), yet follows the
// store however it changes: written around ReduceMotion::set, wiped, or another store bound.
TEST_F(ReduceMotionTest, TheKeptAnswerFollowsEveryChangeOfTheStore) {
    engine::Settings& settings = engine::Settings::global();
    const std::string before = settings.get(game::setting::kReduceMotion);
    settings.set(game::setting::kReduceMotion, "0");
    ReduceMotion::set(true);
    EXPECT_TRUE(ReduceMotion::on());
    engine::Prefs::setInt("REDUCE_MOTION", 0);
    EXPECT_FALSE(ReduceMotion::on());
    engine::Prefs::setInt("REDUCE_MOTION", 1);
    EXPECT_TRUE(ReduceMotion::on());
    engine::Prefs::deleteAll();
    EXPECT_FALSE(ReduceMotion::on());  // the setting decides again
    {
        engine::MemoryPreferenceStore other;
        other.setInt("REDUCE_MOTION", 1);
        engine::Prefs::Binding bound(&other);
        EXPECT_TRUE(ReduceMotion::on());
    }
    EXPECT_FALSE(ReduceMotion::on());
    settings.set(game::setting::kReduceMotion, before);
}

TEST_F(ReduceMotionTest, FallsAndBurstsBecomeFadesAndPlayKeepsItsTimings) {
    const Trace moving = play(false);
    const Trace still = play(true);
    // The same lock, score, clock and board, frame for frame.
    EXPECT_EQ(still.click, moving.click);
    EXPECT_EQ(still.score, moving.score);
    EXPECT_EQ(still.clock, moving.clock);
    EXPECT_EQ(still.column, moving.column);
    // Only the looks differ: a cleared piece grows, or stays its size and fades;
    // refilled pieces fall, or are at their cells at once.
    EXPECT_GT(moving.clearedScale, 1.05f);
    EXPECT_FLOAT_EQ(moving.clearedAlpha, 1.0f);
    EXPECT_FLOAT_EQ(still.clearedScale, 1.0f);
    EXPECT_LT(still.clearedAlpha, 0.5f);
    EXPECT_FALSE(moving.landedAtOnce);
    EXPECT_TRUE(still.landedAtOnce);
}
