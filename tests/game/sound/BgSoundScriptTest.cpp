/*
 * Checks which copy of the background music survives when scenes each bring their own, and how its
 * playing follows an integer preference from frame to frame. A test places copies in a scene,
 * steps the engine so that they start and update, and then reads the static instance and its
 * voice. Preferences go to an in-memory store, which the tests change between frames to switch the
 * music.
 */
#include <gtest/gtest.h>

#include "game/records/PrefKeys.h"
#include "game/sound/BgSoundScript.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/Prefs.h"
#include "support/OffscreenFixture.h"

namespace {

constexpr const char* kTrack = "Sound/Fizz";

class BgSoundScriptTest : public testsupport::OffscreenFixture {
  protected:
    void SetUp() override {
        openEngine();
        e().scenes().add(0, "One", [](engine::Engine&) {});
        e().scenes().add(1, "Two", [](engine::Engine&) {});
        e().loadSceneNow("One");
    }
    void TearDown() override { closeEngine(); }

    // A copy of the track as a scene places it: its voice first, then the script.
    BgSoundScript& place(const std::string& path) {
        auto& o = e().createObject("BgSoundScript");
        o.addComponent<engine::AudioSource>().setLoop(true);
        auto& track = o.addComponent<BgSoundScript>();
        track.nameOfAudiToLoad = path;
        return track;
    }
    int copies() {
        int n = 0;
        for (engine::SceneObject* o : e().objectsInOrder()) n += o->getComponent<BgSoundScript>() != nullptr;
        return n;
    }
    // Silent covers three states here: no instance, an instance without a voice, and a voice that
    // is not playing.
    bool playing() {
        auto* track = BgSoundScript::instance;
        return track && track->musicToReproduce && track->musicToReproduce->isPlaying();
    }

    engine::MemoryPreferenceStore store;
    // Declared after the store, so it is destroyed before the store it points to.
    engine::Prefs::Binding storeBinding{&store};
};

TEST_F(BgSoundScriptTest, TheFirstCopyStaysAndPlaysWhileMusicPlayerIsOn) {
    if (!engine::AudioDevice::open()) GTEST_SKIP() << "no sound output";
    e().resources().add(kTrack,
                        engine::AudioClip::load(engine::AudioClip::fileFor(FZ_BINARY_DIR "/assets/sound/Fizz")));
    // Set before the copies are placed, so the key is already on in their first frame.
    engine::Prefs::setInt(PrefKeys::kMusicPlayer, 1);
    BgSoundScript& first = place(kTrack);
    place(kTrack);  // a later scene's copy
    // By the end of two frames the second copy has to be gone, while the reference to the first
    // stays in use for the rest of the test.
    step(2);
    EXPECT_EQ(BgSoundScript::instance, &first);
    EXPECT_EQ(copies(), 1);
    ASSERT_NE(first.musicToReproduce, nullptr);
    // The object's first voice: the one the scene set up, looping.
    EXPECT_EQ(first.musicToReproduce, first.gameObject().getComponent<engine::AudioSource>());
    EXPECT_TRUE(first.musicToReproduce->loop());
    EXPECT_TRUE(playing());

    e().loadSceneNow("Two");
    place(kTrack);
    step(2);
    EXPECT_EQ(BgSoundScript::instance, &first) << "the track survives the scene change";
    EXPECT_TRUE(playing());

    // The key off stops it in the next frame; on again, it starts over.
    for (int value : {0, 1, 0, 7}) {
        SCOPED_TRACE(value);
        // The values alternate, so each pass must change the state left by the one before. The 7
        // shows that a non-zero value other than 1 also counts as on.
        engine::Prefs::setInt(PrefKeys::kMusicPlayer, value);
        step();
        EXPECT_EQ(playing(), value != 0);
    }
    engine::Prefs::deleteKey(PrefKeys::kMusicPlayer);
    step();
    EXPECT_FALSE(playing()) << "a missing key reads as 0";
}

TEST_F(BgSoundScriptTest, APathWithoutAClipLeavesTheTrackSilent) {
    // With the key on, the missing clip is the one reason left for silence.
    engine::Prefs::setInt(PrefKeys::kMusicPlayer, 1);
    BgSoundScript& track = place("Sound/NoSuchTrack");
    EXPECT_NO_THROW(step(3));
    ASSERT_NE(track.musicToReproduce, nullptr);
    EXPECT_EQ(track.musicToReproduce->clip(), nullptr);
    EXPECT_FALSE(playing());
}

}  // namespace
