// The splash and the main menu: the fade, which view opens, the back key, music
// and sound, and the pulsing Play button.
#include "MapFixture.h"
#include "game/records/PlayerPrefsControll.h"
#include "game/records/PrefKeys.h"
#include "game/sound/BgSoundScript.h"
#include "game/ui/Bouncer.h"
#include "game/ui/ReduceMotion.h"
#include "game/ui/SplashMain.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/services/RatePrompt.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollBar.h"

namespace maptest {
namespace {

class MenuTest : public MapFixture {};

bool shown(const engine::ObjectHandle& h) { return h.get() && h.get()->activeSelf(); }

// The splash: alpha each frame, and the frame in which scene 1 opens.
struct SplashRun {
    float maxAlpha = 0;
    float alphaAt1s = 0, alphaAt15s = 0, alphaAtEnd = 1;
    double openedAt = -1;
};

SplashRun runSplash(MenuTest& t, float animationTime) {
    t.e().loadSceneNow(0);
    auto* splash = t.e().findObjectOfType<SplashMain>();
    splash->animationTime = animationTime;
    SplashRun r;
    float last = 0;
    for (int f = 1; f < 60 * 12 && r.openedAt < 0; ++f) {
        t.step();
        if (t.e().activeSceneIndex() == 1) {
            r.openedAt = t.e().time().time();
            r.alphaAtEnd = last;
            break;
        }
        last = splash->splashTexture->color().a;
        r.maxAlpha = std::max(r.maxAlpha, last);
        if (f == 60) r.alphaAt1s = last;
        if (f == 90) r.alphaAt15s = last;
    }
    return r;
}

TEST_F(MenuTest, TheSplashFadesInHoldsFadesOutAndOpensTheMenu) {
    SplashRun r = runSplash(*this, 1.0f);
    EXPECT_NEAR(r.alphaAt1s, 1.0f, 0.02f);
    EXPECT_NEAR(r.maxAlpha, 1.0f, 0.02f);
    EXPECT_LE(r.alphaAtEnd, 0.02f);
    // 1 s in, 2 s held, 1 s out, then a frame for the last phase change.
    EXPECT_NEAR(r.openedAt, 4.0, 0.1);
    EXPECT_EQ(e().activeSceneName(), "Map");
}

TEST_F(MenuTest, ATwoSecondFadeIsOpaqueForItsSecondSecondAndStillEndsAtZero) {
    SplashRun r = runSplash(*this, 2.0f);
    EXPECT_NEAR(r.alphaAt1s, 1.0f, 0.02f);
    EXPECT_NEAR(r.alphaAt15s, 1.5f, 0.02f);
    EXPECT_NEAR(r.maxAlpha, 2.0f, 0.03f);
    EXPECT_LE(r.alphaAtEnd, 0.02f);
    EXPECT_NEAR(r.openedAt, 6.0, 0.1);
}

TEST_F(MenuTest, TheSplashMakesTheSingletonsAndKeepsThemInTheMenu) {
    e().loadSceneNow(0);
    step();
    EXPECT_NE(SoundController::Intance, nullptr);
    EXPECT_TRUE(engine::Prefs::hasKey("Fizzmarrow_RESTARTED_PLAYER_REFS") || engine::Prefs::getInt("MusicPlayer") == 1);
    wait(4.2f);
    EXPECT_EQ(e().activeSceneName(), "Map");
    EXPECT_NE(SoundController::Intance, nullptr);
    EXPECT_NE(e().find("StatsLoader"), nullptr);
}

TEST_F(MenuTest, NextOpensTheMapScrolledToTheBestLevel) {
    PlayerPrefsControll::SetBest(10);
    GameData::FirstStart = false;
    GameData::NextLevel = true;
    MainMenu& menu = openMap();
    EXPECT_FALSE(GameData::NextLevel);
    EXPECT_TRUE(shown(menu.worldMap));
    EXPECT_FALSE(shown(menu.Menu));
    wait(0.2f);
    EXPECT_NEAR(menu.scrollbar->value(), 0.8f, 1e-5f);
}

// The rate prompt is asked right after the won level's Next, over the map, not only
// when the player later goes back to the menu panel.
TEST_F(MenuTest, AWinLeftThroughNextAsksForARatingOverTheMap) {
    engine::RatePrompt prompt(e());
    prompt.buildVisuals = false;
    engine::RatePrompt::Binding promptBinding(&prompt);
    engine::Prefs::setInt(engine::RatePrompt::kNrOfSessions, prompt.conditions.minSessions);
    GameData::FirstStart = false;
    GameData::NextLevel = true;
    MainMenu& menu = openMap();
    EXPECT_FALSE(shown(menu.Menu));
    EXPECT_EQ(prompt.step(), engine::RatePrompt::Step::kAsk);
    EXPECT_EQ(engine::Prefs::getInt(engine::RatePrompt::kNrOfEvents), 1);
}

TEST_F(MenuTest, OtherEntriesShowTheMenu) {
    MainMenu& first = openMap();  // the process's first entry
    EXPECT_FALSE(GameData::FirstStart);
    EXPECT_TRUE(shown(first.Menu));
    EXPECT_FALSE(shown(first.worldMap));
    MainMenu& again = openMap();  // back from a failed level, say
    EXPECT_TRUE(shown(again.Menu));
    EXPECT_FALSE(shown(again.loading));
}

TEST_F(MenuTest, TheBackKeyGoesMapMenuQuestionQuit) {
    MainMenu& menu = openMap();
    showMap(menu);
    pressBack();
    EXPECT_TRUE(shown(menu.Menu));
    EXPECT_FALSE(shown(menu.worldMap));
    EXPECT_FALSE(shown(menu.Quit));

    // With the shop open: the back key closes it and no more; the next one asks.
    menu.Shop.get()->setActive(true);
    step();
    EXPECT_TRUE(e().find("GoldCoins") != nullptr);
    pressBack();
    EXPECT_FALSE(shown(menu.Shop));
    EXPECT_FALSE(shown(menu.Quit));
    step();
    EXPECT_EQ(e().find("GoldCoins"), nullptr);
    pressBack();
    EXPECT_TRUE(shown(menu.Quit));

    menu.no->press();
    EXPECT_FALSE(shown(menu.Quit));
    EXPECT_FALSE(e().quitRequested());
    pressBack();
    EXPECT_TRUE(shown(menu.Quit));
    pressBack();
    EXPECT_TRUE(e().quitRequested());
}

TEST_F(MenuTest, MenuMusicFollowsTheHour) {
    if (!engine::AudioDevice::open()) GTEST_SKIP() << "no sound output";
    struct Case {
        int hour, minute;
        bool night;
    };
    for (Case c : {Case{5, 59, true}, Case{6, 0, false}, Case{18, 59, false}, Case{19, 0, true}}) {
        hour = c.hour;
        minute = c.minute;
        openMap();
        wait(0.45f);
        // The music starts half a second into the menu.
        if (c.hour == 5) {
            EXPECT_FALSE(SoundController::Intance->AudioSrMenuNight->isPlaying());
        }
        wait(0.1f);
        auto* night = SoundController::Intance->AudioSrMenuNight;
        auto* day = SoundController::Intance->AudioSrMenuMoning;
        EXPECT_EQ(night->isPlaying(), c.night) << c.hour << ":" << c.minute;
        EXPECT_EQ(day->isPlaying(), !c.night) << c.hour << ":" << c.minute;
        EXPECT_TRUE((c.night ? night : day)->loop());
    }
}

// The background track plays from the menu on, under the menu music rather than in
// its place, and the menu opened again makes no second one.
TEST_F(MenuTest, TheBackgroundTrackPlaysOnceUnderTheMenuMusic) {
    if (!engine::AudioDevice::open()) GTEST_SKIP() << "no sound output";
    engine::Prefs::setInt(PrefKeys::kMusicPlayer, 1);  // as the first start's wipe leaves it
    openMap();
    openMap();
    wait(0.6f);
    int tracks = 0;
    for (engine::SceneObject* o : e().objectsInOrder()) tracks += o->getComponent<BgSoundScript>() != nullptr;
    EXPECT_EQ(tracks, 1);
    ASSERT_NE(BgSoundScript::instance, nullptr);
    engine::AudioSource* bed = BgSoundScript::instance->musicToReproduce;
    ASSERT_NE(bed, nullptr);
    ASSERT_NE(bed->clip(), nullptr);
    EXPECT_TRUE(bed->isPlaying());
    EXPECT_TRUE(SoundController::Intance->AudioSrMenuMoning->isPlaying());
    for (engine::AudioSource* voice : SoundController::Intance->ListAudio) {
        EXPECT_NE(voice->clip(), bed->clip()) << "the bed is none of the player's clips";
    }
    EXPECT_LT(bed->volume(), 0.5f);
}

TEST_F(MenuTest, MutingKeepsTheMusicGoing) {
    if (!engine::AudioDevice::open()) GTEST_SKIP() << "no sound output";
    engine::Prefs::setInt(PrefKeys::kMusicPlayer, 1);
    MainMenu& menu = openMap();
    wait(0.6f);
    auto* music = SoundController::Intance->AudioSrMenuMoning;
    ASSERT_TRUE(music->isPlaying());
    engine::AudioSource* bed = BgSoundScript::instance->musicToReproduce;
    ASSERT_TRUE(bed->isPlaying());
    menu.soundClick();
    EXPECT_TRUE(GameData::Mute);
    EXPECT_TRUE(music->mute());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(bed->mute()) << "sound off silences the background track too";
    EXPECT_TRUE(bed->isPlaying());
    step();
    auto* face = menu.Sound.get()->getComponent<engine::Image>();
    EXPECT_EQ(face->sprite(), menu.soundOff);
    menu.soundClick();
    EXPECT_FALSE(music->mute());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(bed->mute());
    EXPECT_TRUE(engine::Log::contains("Truesound"));
    EXPECT_TRUE(engine::Log::contains("Falsesound"));
}

TEST_F(MenuTest, TheBouncerPulsesBetweenThreeQuartersAndFullSize) {
    e().time().setVSync(true);
    e().time().setTargetFrameRate(30);
    engine::RectTransform* r = nullptr;
    Bouncer* bp = nullptr;
    {
        engine::Engine::BuildScope scope(e());
        auto& o = e().createObject("Play");
        r = &o.addComponent<engine::RectTransform>();
        r->setSizeDelta({40, 20});
        bp = &o.addComponent<Bouncer>();
        bp->objectToBounce = r;
    }
    auto& rect = *r;
    auto& b = *bp;
    EXPECT_FLOAT_EQ(b.mininumWidth, 30.0f);
    EXPECT_FLOAT_EQ(b.mininumHeight, 15.0f);
    EXPECT_FALSE(e().time().vSync());
    EXPECT_EQ(e().time().targetFrameRate(), 60);
    float low = 40, high = 0;
    for (int f = 0; f < 200; ++f) {
        step();
        low = std::min(low, rect.sizeDelta().x);
        high = std::max(high, rect.sizeDelta().x);
        EXPECT_GE(rect.sizeDelta().y, 14.0f);
        EXPECT_LE(rect.sizeDelta().y, 20.0f);
    }
    // The height reaches its bound first and turns both round.
    EXPECT_LE(high, 40.0f);
    EXPECT_GE(low, 29.0f);
    EXPECT_LT(low, 36.0f);

    auto& none = e().createObject("Nothing").addComponent<Bouncer>();
    step(3);
    EXPECT_EQ(none.framesCounter, 3);
    // The menu's frames without input come at 30 fps; the pulse keeps its pace.
    EXPECT_EQ(e().time().ambientFrameRate(), Bouncer::kAmbientFrameRate);
    for (int f = 0; f < 3; ++f) e().step(1.0f / 30);
    EXPECT_EQ(none.framesCounter, 9);

    // With less motion it stands still at its full size.
    ReduceMotion::set(true);
    for (int f = 0; f < 60; ++f) {
        step();
        EXPECT_EQ(rect.sizeDelta(), (engine::Vec2{40, 20}));
    }
}

}  // namespace
}  // namespace maptest
