#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "game/board/BoardGeometry.h"
#include "game/board/FirstRunHint.h"
#include "game/board/GoalCue.h"
#include "game/board/Keo.h"
#include "game/board/MainGame.h"
#include "game/board/Pause.h"
#include "game/levels/LevelTable.h"
#include "game/records/PlayerPrefsControll.h"
#include "game/records/PrefKeys.h"
#include "game/scenes/MainGameScene.h"
#include "game/state/SceneIds.h"
#include "game/ui/I18n.h"
#include "game/ui/ReduceMotion.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/render/ScreenCapture.h"
#include "platform/services/HouseAdService.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/FixedReachability.h"

using boardtest::BoardFixture;
using boardtest::kFrame;

namespace {

class MainGameTest : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        MainGame::isrestart = false;
        // The wall clock runs with the game clock, from 12:00:00 (or the hour a test sets).
        e().wallClock().setSource([this] {
            auto t = static_cast<std::int64_t>(e().time().unscaledTime());
            engine::LocalDateTime d;
            d.hour = (hour_ + static_cast<int>(t / 3600)) % 24;
            d.minute = static_cast<int>(t / 60 % 60);
            d.second = static_cast<int>(t % 60);
            return d;
        });
        e().scenes().add(SceneIds::kMainGame.index, SceneIds::kMainGame.name, MainGameScene::build);
        e().scenes().add(1, "Map", [](engine::Engine& en) { en.createObject("map"); });
    }
    void TearDown() override {
        MainGame::isrestart = false;
        BoardFixture::TearDown();
    }

    void openLevel(int seconds) {
        GameData::TimePlay = seconds;
        GameData::MissionType = GameData::MISSIONTYPE::SCORE;
        GameData::TargetScore = 100;
        e().loadSceneNow(SceneIds::kMainGame.name);
    }
    GameControll* board() { return e().findObjectOfType<GameControll>(); }
    // Steps until the board controller appears; the seconds it took.
    double secondsUntilBoard(double limit = 10) {
        double start = e().time().time();
        while (!board() && e().time().time() - start < limit) step();
        return e().time().time() - start;
    }
    std::string countdown() {
        engine::SceneObject* o = e().find("txtStart");
        return o ? o->getComponent<engine::Text>()->text() : "?";
    }

    int hour_ = 12;
    // The first level's guidance keeps in the store that it has shown.
    engine::MemoryPreferenceStore store_;
    engine::Prefs::Binding storeBinding_{&store_};
};

// An ad service with a banner that loads at once, bound while it lives.
struct BannerService {
    BannerService(engine::Engine& e, bool visuals) : ads(e, engine::HouseAdService::Options{0.0f, 0.5f, visuals}) {}
    testsupport::FixedReachability net;
    engine::Reachability::Binding netBinding{&net};
    engine::HouseAdService ads;
    engine::AdService::Binding adsBinding{&ads};
};

}  // namespace

TEST_F(MainGameTest, FirstStartWaitsThenCountsDownThreeTwoOne) {
    openLevel(60);
    std::vector<std::string> shown;
    double start = e().time().time();
    while (!board() && e().time().time() - start < 10) {
        step();
        std::string t = countdown();
        if (!t.empty() && (shown.empty() || shown.back() != t)) shown.push_back(t);
    }
    double took = e().time().time() - start;
    EXPECT_NEAR(took, 1.45 + 3.0, 0.05);
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(countdown(), "");
    EXPECT_FALSE(e().find("PanelGray"));
}

// The score reads the same during the countdown as once the board is there.
TEST_F(MainGameTest, TheScoreReadsTheSameBeforeAndAfterTheCountdown) {
    openLevel(60);
    auto score = [&] { return e().find("txtScore")->getComponent<engine::Text>()->text(); };
    step();
    EXPECT_EQ(score(), I18n::Fields()["score"] + "0");
    secondsUntilBoard();
    step();
    EXPECT_EQ(score(), I18n::Fields()["score"] + "0");
}

// Without its clock a level runs past its seconds and ends when its mission is met.
TEST_F(MainGameTest, WithoutTheClockALevelEndsWhenItsMissionIsMet) {
    engine::MemoryPreferenceStore store;
    engine::Prefs::Binding storeBinding{&store};
    engine::Prefs::setInt("TIME_DISABLED", 1);
    openLevel(3);
    secondsUntilBoard();
    for (int i = 0; i < 60 * 8; ++i) step();
    EXPECT_FALSE(GameControll::isGameOver);
    EXPECT_EQ(e().find("Timer")->getComponent<engine::Text>()->text(), GameControll::kNoClockText);
    GameData::Score = 100;
    step();
    step();
    EXPECT_TRUE(GameControll::isGameOver);
}

TEST_F(MainGameTest, AfterAReplayTheCountdownStartsAtOnce) {
    MainGame::isrestart = true;
    openLevel(60);
    EXPECT_NEAR(secondsUntilBoard(), 3.0, 0.1);
}

TEST_F(MainGameTest, BoardMusicFollowsTheHour) {
    if (!engine::AudioDevice::open()) GTEST_SKIP() << "no sound output";
    struct Case {
        int hour;
        bool night;
    };
    for (Case c : {Case{5, true}, Case{6, false}, Case{18, false}, Case{19, true}}) {
        EXPECT_EQ(SoundController::isNight(c.hour), c.night) << c.hour;
    }
    hour_ = 19;
    MainGame::isrestart = true;
    openLevel(60);
    step(5);
    EXPECT_TRUE(SoundController::Intance->AudioSrBGNight->isPlaying());
    EXPECT_FALSE(SoundController::Intance->AudioSrBGMoning->isPlaying());
    EXPECT_TRUE(SoundController::Intance->AudioSrBGNight->loop());
}

TEST_F(MainGameTest, ASixtySecondLevelEndsSixtyToSixtyTwoSecondsAfterTheBoardAppears) {
    MainGame::isrestart = true;
    openLevel(60);
    secondsUntilBoard();
    double appeared = e().time().time();
    while (!GameControll::isGameOver && e().time().time() - appeared < 70) step();
    double length = e().time().time() - appeared;
    EXPECT_GE(length, 60.0);
    EXPECT_LE(length, 62.5);
    step(2);
    EXPECT_TRUE(e().find("PanelGameOver"));
}

TEST_F(MainGameTest, ALongPauseCostsAtMostTwoSecondsPlusOne) {
    MainGame::isrestart = true;
    openLevel(60);
    secondsUntilBoard();
    wait(10.0f);
    int before = board()->timeplay;
    e().input().queueBack();
    step();
    ASSERT_TRUE(GameControll::isPause);
    // Not a whole minute: the clock compares the seconds field only, so a pause of
    // exactly 60 s would come back to the same second.
    wait(50.0f);
    EXPECT_TRUE(e().find("PanelPause"));
    int duringPause = board()->timeplay;
    EXPECT_GE(duringPause, before - 2);
    e().input().queueBack();  // the back key while paused resumes
    step();
    EXPECT_FALSE(GameControll::isPause);
    EXPECT_FALSE(e().find("PanelPause"));
    wait(1.6f);
    EXPECT_GE(board()->timeplay, duringPause - 2);
    EXPECT_LE(board()->timeplay, duringPause - 1);
}

TEST_F(MainGameTest, TheBackKeyAfterTheEndDoesNothing) {
    MainGame::isrestart = true;
    openLevel(1);
    secondsUntilBoard();
    wait(4.0f);
    ASSERT_TRUE(GameControll::isGameOver);
    e().input().queueBack();
    step();
    EXPECT_FALSE(GameControll::isPause);
}

// The pause panel's own buttons: the sound turns off and on again without leaving the
// pause, Restart opens the same level afresh with its countdown at once, and the map
// button leaves for the map.
TEST_F(MainGameTest, ThePausePanelTurnsTheSoundRestartsTheLevelAndLeavesForTheMap) {
    auto press = [this](const char* name) {
        engine::SceneObject* o = e().find(name);
        ASSERT_TRUE(o) << name;
        o->getComponent<engine::Button>()->press();
        step();
    };
    GameData::Level = 7;
    openLevel(60);
    secondsUntilBoard();
    wait(5.0f);
    press("PauseButton");
    step();
    ASSERT_TRUE(GameControll::isPause);
    auto* pause = e().findObjectOfType<Pause>();
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->soundIcon->sprite(), pause->soundOn);

    press("Sound");
    EXPECT_TRUE(GameData::Mute);
    EXPECT_TRUE(SoundController::Intance->AudioSrBGMoning->mute());
    EXPECT_EQ(pause->soundIcon->sprite(), pause->soundOff);
    EXPECT_TRUE(GameControll::isPause) << "turning the sound keeps the pause";
    press("Sound");
    EXPECT_FALSE(GameData::Mute);
    EXPECT_FALSE(SoundController::Intance->AudioSrBGMoning->mute());
    EXPECT_EQ(pause->soundIcon->sprite(), pause->soundOn);

    press("Restart");
    step();
    EXPECT_EQ(e().activeSceneName(), SceneIds::kMainGame.name);
    EXPECT_FALSE(GameControll::isPause);
    EXPECT_FALSE(e().find("PanelPause"));
    EXPECT_TRUE(MainGame::isrestart);
    EXPECT_EQ(GameData::Level, 7);
    EXPECT_NEAR(secondsUntilBoard(), 3.0, 0.1) << "a restart counts down at once";
    EXPECT_EQ(board()->timeplay, 60) << "the whole clock again";

    press("PauseButton");
    step();
    press("Menu");
    step();
    EXPECT_EQ(e().activeSceneName(), SceneIds::kMap.name);
}

// The first level's guidance: it waits for the board, comes once per installation
// (stored at once), only on the first level, steps aside for a pause and goes at the
// first press, which still reaches the board under it.
TEST_F(MainGameTest, TheFirstLevelsGuidanceComesOnceAndThePressThatEndsItStillPlays) {
    auto bubble = [this] { return e().find("Bubble"); };
    MainGame::isrestart = true;
    GameData::Level = FirstRunHint::kLevel;
    openLevel(60);
    step();
    EXPECT_FALSE(bubble()) << "not over the countdown";
    secondsUntilBoard();
    step(2);
    ASSERT_TRUE(bubble());
    EXPECT_TRUE(PlayerPrefsControll::GuidanceSeen());

    e().input().queueBack();
    step(2);
    ASSERT_TRUE(GameControll::isPause);
    EXPECT_FALSE(bubble()) << "the pause covers it";
    e().input().queueBack();
    step(2);
    ASSERT_TRUE(bubble()) << "and it is back after the resume";

    // A press on the arrow, over the board's top row: the hint goes and the board has it.
    const engine::RectF arrow = e().find("Arrow")->getComponent<engine::RectTransform>()->screenRect();
    e().input().queueTap({arrow.x + arrow.w / 2, arrow.y + arrow.h / 2});
    step();
    EXPECT_TRUE(e().input().pointerDown()) << "the hint took the press";
    step();
    EXPECT_FALSE(bubble());

    // Seen: neither this level again nor any other shows it.
    for (int level : {FirstRunHint::kLevel, 2}) {
        GameData::Level = level;
        openLevel(60);
        secondsUntilBoard();
        step(2);
        EXPECT_FALSE(bubble()) << level;
    }
}

// A fresh installation that starts on another level is not told; a keyboard player's
// first move of the board's cursor ends it; with less motion its arrow stays put.
TEST_F(MainGameTest, TheGuidanceIsForTheFirstLevelEndsAtACursorMoveAndKeepsStillWithLessMotion) {
    auto bubble = [this] { return e().find("Bubble"); };
    MainGame::isrestart = true;
    GameData::Level = 2;
    openLevel(60);
    secondsUntilBoard();
    step(2);
    EXPECT_FALSE(bubble());
    EXPECT_FALSE(PlayerPrefsControll::GuidanceSeen());

    for (bool lessMotion : {false, true}) {
        SCOPED_TRACE(lessMotion ? "less motion" : "motion");
        engine::Prefs::deleteKey(PrefKeys::kGuidanceSeen);
        ReduceMotion::set(lessMotion);
        GameData::Level = FirstRunHint::kLevel;
        openLevel(60);
        secondsUntilBoard();
        step(2);
        ASSERT_TRUE(bubble());
        auto* arrow = e().find("Arrow")->getComponent<engine::RectTransform>();
        const engine::Vec2 home = arrow->anchoredPosition();
        wait(FirstRunHint::kBobSeconds / 2);
        if (lessMotion) {
            EXPECT_EQ(arrow->anchoredPosition().y, home.y);
        } else {
            EXPECT_GT(arrow->anchoredPosition().y, home.y + FirstRunHint::kBobPixels / 2);
        }
        e().input().queueKey(engine::Key::kLeft);
        step(2);
        EXPECT_FALSE(bubble());
    }
}

// The moment the goal is met the bells ring once and the ribbon shows for a while, with
// its pop (none with less motion); the level plays on to the end of its clock.
TEST_F(MainGameTest, MeetingTheGoalRingsOnceAndShowsItsRibbonWhileTheClockPlaysOn) {
    for (bool lessMotion : {false, true}) {
        SCOPED_TRACE(lessMotion ? "less motion" : "motion");
        ReduceMotion::set(lessMotion);
        MainGame::isrestart = true;
        openLevel(60);
        secondsUntilBoard();
        step(2);
        auto ribbon = [this] { return e().find("GoalReached"); };
        EXPECT_FALSE(ribbon());
        const int rung = SoundController::Intance->timesPlayed(SoundController::CLIP::SEVENT);
        GameData::Score = GameData::TargetScore;
        step();
        ASSERT_TRUE(ribbon());
        EXPECT_EQ(SoundController::Intance->timesPlayed(SoundController::CLIP::SEVENT), rung + 1);
        const float scale = ribbon()->transform().localScale().x;
        if (lessMotion) {
            EXPECT_EQ(scale, 1.0f);
        } else {
            EXPECT_LT(scale, 1.0f);
        }
        wait(GoalCue::kShownSeconds);
        EXPECT_FALSE(ribbon());
        GameData::Score += 500;
        wait(1.0f);
        EXPECT_FALSE(ribbon()) << "once a level";
        EXPECT_EQ(SoundController::Intance->timesPlayed(SoundController::CLIP::SEVENT), rung + 1);
        EXPECT_FALSE(GameControll::isGameOver);
    }
}

// A pause asked for during the 3-2-1 holds the countdown behind the overlay, by the
// pause button or by the back key; the board comes only after the resume.
TEST_F(MainGameTest, APauseDuringTheCountdownHoldsItBehindTheOverlay) {
    for (bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "pause button" : "back key");
        MainGame::isrestart = true;
        openLevel(60);
        double limit = e().time().time() + 5;
        while (countdown() != "2" && e().time().time() < limit) step();
        ASSERT_EQ(countdown(), "2");
        if (byButton) {
            e().find("PauseButton")->getComponent<engine::Button>()->press();
        } else {
            e().input().queueBack();
        }
        step();
        wait(5.0f);
        EXPECT_TRUE(GameControll::isPause);
        EXPECT_FALSE(board());
        EXPECT_EQ(countdown(), "2");
        EXPECT_TRUE(e().find("PanelPause"));
        e().input().queueBack();  // resumes
        step();
        EXPECT_FALSE(GameControll::isPause);
        EXPECT_FALSE(e().find("PanelPause"));
        EXPECT_LT(secondsUntilBoard(), 2.1);  // the rest of the countdown
        EXPECT_FALSE(GameControll::isPause);
    }
}

// The camera button in the top bar and the banner in the band under the board: a tap
// on any piece must still reach the piece, so neither may lie over the board.
TEST_F(MainGameTest, TheScreenshotButtonAndTheBannerStayClearOfTheBoard) {
    BannerService banner(e(), false);
    openLevel(60);
    ASSERT_GT(secondsUntilBoard(), 0.0);
    for (int i = 0; i < 120; ++i) step();  // the pieces settle, the banner loads

    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    engine::RectF area{1e9f, 1e9f, 0, 0};
    float right = -1e9f, bottom = -1e9f;
    for (const auto& column : board()->Keos) {
        for (const auto& handle : column) {
            engine::SceneObject* piece = handle.get();
            ASSERT_NE(piece, nullptr);
            const engine::Vec2 at = camera->worldToScreenPoint(*display_, piece->transform().position());
            area.x = std::min(area.x, at.x), area.y = std::min(area.y, at.y);
            right = std::max(right, at.x), bottom = std::max(bottom, at.y);
        }
    }
    // The centres' box, grown by half a cell on every side.
    const float half = (right - area.x) / 6.0f / 2.0f;
    area = {area.x - half, area.y - half, right - area.x + 2 * half, bottom - area.y + 2 * half};
    auto clear = [&](const char* name) {
        engine::SceneObject* o = e().find(name);
        ASSERT_NE(o, nullptr) << name;
        const engine::RectF r = o->getComponent<engine::RectTransform>()->screenRect();
        const bool overlaps =
            r.x < area.x + area.w && area.x < r.x + r.w && r.y < area.y + area.h && area.y < r.y + r.h;
        EXPECT_FALSE(overlaps) << name << " lies over the board";
    };
    clear("ScreenShotButton");
    clear("HouseAdBanner");
    EXPECT_NE(e().find("Canvas")->findChild("PanelScreenshot"), nullptr);
}

// The board is centred in the space under the top bar, clear of the banner at the
// bottom, and its pieces show only inside its frame: candies entering the board at
// the level's start pass the band between the top bar and the frame, and the strip
// right of it, without being drawn there.
TEST_F(MainGameTest, TheBoardIsCentredUnderTheTopBarAndItsPiecesShowOnlyInItsFrame) {
    BannerService banner(e(), true);
    openLevel(60);
    ASSERT_GT(secondsUntilBoard(), 0.0);
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const engine::RectF world = BoardGeometry::frame();
    const engine::Vec2 topLeft = camera->worldToScreenPoint(*display_, {world.x, world.y + world.h, 0});
    const engine::Vec2 bottomRight = camera->worldToScreenPoint(*display_, {world.x + world.w, world.y, 0});
    const engine::RectF bar = e().find("TopBar")->getComponent<engine::RectTransform>()->screenRect();
    const engine::RectF screen = display_->viewport();
    const float above = topLeft.y - (bar.y + bar.h), below = screen.y + screen.h - bottomRight.y;
    EXPECT_GT(above, 0.0f);
    EXPECT_NEAR(above, below, 1.0f);

    // Every frame while the pieces come in: nothing but the background in the band
    // above the frame and in the strip right of it.
    const engine::Color bg = camera->backgroundColor();
    const engine::Picture::Rgb background{static_cast<std::uint8_t>(bg.r * 255 + 0.5f),
                                          static_cast<std::uint8_t>(bg.g * 255 + 0.5f),
                                          static_cast<std::uint8_t>(bg.b * 255 + 0.5f)};
    const int bandTop = static_cast<int>(bar.y + bar.h) + 2, bandBottom = static_cast<int>(topLeft.y) - 2;
    const int stripLeft = static_cast<int>(bottomRight.x) + 2, stripRight = static_cast<int>(screen.x + screen.w);
    int strayPixels = 0, landed = 0;
    for (int frame = 0; frame < 150 && strayPixels == 0; ++frame) {
        engine::Picture shot;
        e().startRoutine(camera->gameObject(), [](engine::Picture& out, engine::Display& d) -> engine::Routine {
            co_await engine::Wait::endOfFrame();
            out = engine::ScreenCapture::captureScreen(d);
        }(shot, *display_));
        step();
        ASSERT_GT(shot.width, 0);
        for (int y = bandTop; y < bandBottom; ++y) {
            for (int x = 0; x < shot.width; ++x) strayPixels += shot.at(x, y) != background;
        }
        for (int y = bandBottom; y < static_cast<int>(bottomRight.y); ++y) {
            for (int x = stripLeft; x < stripRight; ++x) strayPixels += shot.at(x, y) != background;
        }
    }
    EXPECT_EQ(strayPixels, 0) << "pieces drawn outside the board's frame";
    for (const auto& row : board()->Keos) {
        for (const auto& cell : row) {
            const Keo* k = cell.get() ? cell->getComponent<Keo>() : nullptr;
            landed += k && (k->homePosition() - cell->transform().position()).sqrMagnitude() < 1e-6f;
        }
    }
    EXPECT_EQ(landed, BoardGeometry::kRows * BoardGeometry::kColumns) << "the pieces had not all come in";

    for (int i = 0; i < 60; ++i) step();  // the banner loads
    engine::SceneObject* shown = e().find("HouseAdBanner");
    ASSERT_NE(shown, nullptr);
    engine::SceneObject* strip = shown->findChild("Strip");
    ASSERT_NE(strip, nullptr);
    const engine::RectF r = strip->getComponent<engine::RectTransform>()->screenRect();
    EXPECT_GT(r.h, 0.0f);
    EXPECT_LE(bottomRight.y, r.y) << "the banner lies over the board's frame";
}
