#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Error.h"
#include "platform/core/Engine.h"

using namespace engine;

// SDL keeps the error text of the main thread in thread-local storage that is
// never freed when the main thread ends; that is SDL's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\n"; }

namespace {

// A mono 16-bit tone of the given length, written as a WAV file.
std::string writeTone(const std::string& name, double seconds) {
    const int rate = 44100;
    const auto n = static_cast<std::uint32_t>(seconds * rate);
    const std::string path = ::testing::TempDir() + "/" + name + ".wav";
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4), u32(36 + n * 2), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate), u32(rate * 2),
        u16(2), u16(16), f.write("data", 4), u32(n * 2);
    for (std::uint32_t i = 0; i < n; ++i) {
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.06))));
    }
    return path;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The mixer and SDL close at the end of the program, so nothing of theirs is left.
struct CloseAudioAtExit {
    ~CloseAudioAtExit() {
        AudioDevice::close();
        SDL_Quit();
    }
} gCloseAudioAtExit;

class AudioSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(AudioDevice::open());
    }
    Engine engine;
};

}  // namespace

TEST_F(AudioSourceTest, PlayRestartsFromTheBeginning) {
    auto clip = AudioClip::load(writeTone("long", 2.0));
    EXPECT_NEAR(clip->length(), 2.0, 0.01);
    SceneObject& o = engine.createObject("player");
    auto& v = o.addComponent<AudioSource>(clip);
    EXPECT_FALSE(v.isPlaying());
    v.play();
    sleepMs(300);
    EXPECT_TRUE(v.isPlaying());
    const double before = v.time();
    EXPECT_GT(before, 0.1);
    v.play();
    EXPECT_LT(v.time(), before);
    EXPECT_TRUE(v.isPlaying());
    v.stop();
    EXPECT_FALSE(v.isPlaying());
}

TEST_F(AudioSourceTest, MuteKeepsItPlayingSoUnmuteResumes) {
    auto clip = AudioClip::load(writeTone("music", 3.0));
    SceneObject& o = engine.createObject("music");
    auto& v = o.addComponent<AudioSource>(clip);
    v.play();
    v.setMute(true);
    sleepMs(400);
    EXPECT_TRUE(v.isPlaying());
    const double mutedAt = v.time();
    EXPECT_GT(mutedAt, 0.2);  // it went on while muted
    v.setMute(false);
    sleepMs(100);
    EXPECT_TRUE(v.isPlaying());
    EXPECT_GT(v.time(), mutedAt);  // resumed where it was, not from the start
}

TEST_F(AudioSourceTest, LoopRepeatsAndASingleRoundEnds) {
    auto clip = AudioClip::load(writeTone("blip", 0.08));
    SceneObject& o = engine.createObject("sfx");
    auto& looped = o.addComponent<AudioSource>(clip);
    auto& once = o.addComponent<AudioSource>(clip);
    looped.setLoop(true);
    looped.play();
    once.play();
    sleepMs(400);
    EXPECT_TRUE(looped.isPlaying());
    EXPECT_FALSE(once.isPlaying());
    EXPECT_LT(looped.time(), clip->length());  // within a later round
    // Looping switched on while a single round plays carries it into the next rounds.
    once.play();
    once.setLoop(true);
    for (int i = 0; i < 30; ++i) {
        engine.step(1.0f / 60);
        sleepMs(10);
    }
    EXPECT_TRUE(once.isPlaying());
    // Switched off, the current round is the last.
    looped.setLoop(false);
    sleepMs(250);
    EXPECT_FALSE(looped.isPlaying());
}

TEST_F(AudioSourceTest, BadFilesAreClearErrors) {
    const std::string path = ::testing::TempDir() + "/not-a-sound.wav";
    std::ofstream(path) << "hello";
    EXPECT_THROW(AudioClip::load(path), Error);
    EXPECT_THROW(AudioClip::load("/no/such/clip.wav"), Error);
    SceneObject& o = engine.createObject("silent");
    auto& v = o.addComponent<AudioSource>();
    v.play();  // no clip: silent, no failure
    EXPECT_FALSE(v.isPlaying());
}

TEST_F(AudioSourceTest, LongClipsStreamOnTheOneMusicStream) {
    auto track = AudioClip::load(writeTone("track", AudioClip::kStreamedFrom + 1.0));
    auto other = AudioClip::load(writeTone("other", AudioClip::kStreamedFrom + 0.5));
    ASSERT_TRUE(track->streamed());
    EXPECT_FALSE(AudioClip::load(writeTone("short", 1.0))->streamed());
    EXPECT_NEAR(track->length(), AudioClip::kStreamedFrom + 1.0, 0.01);
    SceneObject& o = engine.createObject("music");
    auto& menu = o.addComponent<AudioSource>(track);
    auto& level = o.addComponent<AudioSource>(other);
    menu.play();
    menu.setMute(true);
    sleepMs(1200);
    EXPECT_TRUE(menu.isPlaying());
    const double mutedAt = menu.time();
    EXPECT_GT(mutedAt, 1.0);  // muted, it went on
    // Looping switched on mid-round keeps the place, not the start (a WAV stream
    // seeks to the whole second; Ogg, which the game ships, to the sample).
    menu.setLoop(true);
    menu.setMute(false);
    EXPECT_TRUE(menu.isPlaying());
    EXPECT_GE(menu.time(), 0.95);
    // A second track takes the stream; stopping the voice that lost it leaves it be.
    level.play();
    EXPECT_TRUE(level.isPlaying());
    EXPECT_FALSE(menu.isPlaying());
    menu.stop();
    EXPECT_TRUE(level.isPlaying());
    level.play();
    sleepMs(100);
    const double before = level.time();
    level.play();
    EXPECT_LT(level.time(), before);  // played again, from the start
    level.stop();
    EXPECT_FALSE(level.isPlaying());
}
