#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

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

// A 16-bit tone of the given length, written as a WAV file. In stereo the right side
// is a second tone, loud from its first sample, so a capture shows where a clip starts.
std::string writeTone(const std::string& name, double seconds, std::uint16_t channels = 1) {
    const std::uint32_t rate = 44100;
    const auto n = static_cast<std::uint32_t>(seconds * rate);
    const std::uint32_t bytes = n * 2 * channels;
    const std::string path = ::testing::TempDir() + "/" + name + ".wav";
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    auto s16 = [&](double v) { u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))); };
    f.write("RIFF", 4), u32(36 + bytes), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(channels), u32(rate),
        u32(rate * 2 * channels), u16(2 * channels), u16(16), f.write("data", 4), u32(bytes);
    for (std::uint32_t i = 0; i < n; ++i) {
        s16(8000 * std::sin(i * 0.06));
        if (channels == 2) s16(6000 * std::cos(i * 0.023));
    }
    return path;
}

// The same tone encoded as the build encodes the game's sounds.
std::string writeOggTone(const std::string& name, double seconds, std::uint16_t channels) {
    const std::string wav = writeTone(name, seconds, channels);
    const std::string ogg = ::testing::TempDir() + "/" + name + ".ogg";
    const std::string cmd = "'" FZ_BINARY_DIR "/assets-build/fz_oggenc' '" + wav + "' '" + ogg + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return ogg;
}

// A whole Ogg Vorbis file decoded at once, as 16-bit stereo frames (a mono file's
// sample on both sides): what a voice that decodes as it plays must give.
std::vector<std::int16_t> decodeWhole(const std::string& path) {
    OggVorbis_File f;
    std::vector<std::int16_t> out;
    if (ov_fopen(path.c_str(), &f) != 0) return out;
    const int channels = ov_info(&f, -1)->channels;
    std::vector<std::int16_t> buf(4096);
    int section = 0;
    for (long n; (n = ov_read(&f, reinterpret_cast<char*>(buf.data()), 8192, 0, 2, 1, &section)) > 0;) {
        for (long i = 0; i < n / 2; ++i) {
            out.push_back(buf[static_cast<std::size_t>(i)]);
            if (channels == 1) out.push_back(buf[static_cast<std::size_t>(i)]);
        }
    }
    ov_clear(&f);
    return out;
}

// What the mixer sends to the output, after every voice is mixed.
struct Capture {
    std::mutex mutex;
    std::vector<std::int16_t> samples;
    Capture() { Mix_SetPostMix(&Capture::take, this); }
    ~Capture() { Mix_SetPostMix(nullptr, nullptr); }
    static void take(void* self, Uint8* stream, int len) {
        auto& c = *static_cast<Capture*>(self);
        std::lock_guard lock(c.mutex);
        const auto* s = reinterpret_cast<const std::int16_t*>(stream);
        c.samples.insert(c.samples.end(), s, s + len / 2);
    }
    std::vector<std::int16_t> take() {
        std::lock_guard lock(mutex);
        return std::move(samples);
    }
};

// Where in a capture a clip's first samples (`head`) begin, or the capture's end.
std::size_t whereStarts(const std::vector<std::int16_t>& heard, const std::vector<std::int16_t>& head) {
    for (std::size_t at = 0; at + head.size() <= heard.size(); at += 2)
        if (std::equal(head.begin(), head.end(), heard.begin() + static_cast<std::ptrdiff_t>(at))) return at;
    return heard.size();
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
    // Ogg files that are damaged where their headers are, or carry no Vorbis at all.
    const std::string good = writeOggTone("whole", 1.25, 2);
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string garbled = bytes;
    for (std::size_t i = 30; i < 200; ++i) garbled[i] = static_cast<char>(garbled[i] ^ 0x5a);
    const struct {
        const char* name;
        std::string bytes;
    } damaged[] = {
        {"cut in its headers", bytes.substr(0, 100)},
        {"garbled headers", garbled},
        {"no Vorbis in the Ogg pages", "OggS" + std::string(4000, '\x11')},
    };
    for (const auto& d : damaged) {
        const std::string file = ::testing::TempDir() + "/damaged.ogg";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << d.bytes;
        try {
            AudioClip::load(file);
            ADD_FAILURE() << d.name << ": loaded";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("damaged.ogg"), std::string::npos) << d.name << ": " << e.what();
        }
    }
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
    EXPECT_EQ(track->music(), nullptr);  // a track holds no decoder until it plays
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
    EXPECT_EQ(track->music(), nullptr);  // one track is open at a time
    menu.stop();
    EXPECT_TRUE(level.isPlaying());
    level.play();
    sleepMs(100);
    const double before = level.time();
    level.play();
    EXPECT_LT(level.time(), before);  // played again, from the start
    level.stop();
    EXPECT_FALSE(level.isPlaying());
    EXPECT_EQ(other->music(), nullptr);
    // A track whose file went after it loaded stays silent.
    const std::string gonePath = writeTone("gone", AudioClip::kStreamedFrom + 0.5);
    auto gone = AudioClip::load(gonePath);
    std::remove(gonePath.c_str());
    auto& lost = o.addComponent<AudioSource>(gone);
    lost.play();
    EXPECT_FALSE(lost.isPlaying());
    lost.play();
    EXPECT_FALSE(lost.isPlaying());
}

TEST_F(AudioSourceTest, AnOggEffectDecodedAsItPlaysSoundsAsDecodedWholeAcrossItsLoopSeam) {
    // Mono and stereo files; long enough that the samples outweigh a decoder.
    for (const std::uint16_t channels : {2, 1}) {
        SCOPED_TRACE(channels);
        const std::string ogg = writeOggTone("effect" + std::to_string(channels), 1.25, channels);
        const auto clip = AudioClip::load(ogg);
        ASSERT_TRUE(clip->decodedAsPlayed());
        EXPECT_FALSE(clip->streamed());
        EXPECT_NEAR(clip->length(), 1.25, 0.01);
        const std::vector<std::int16_t> whole = decodeWhole(ogg);
        ASSERT_EQ(whole.size(), static_cast<std::size_t>(clip->length() * 44100 + 0.5) * 2);
        // Its first 10 ms, at full and at half volume (as the mixer scales them).
        const std::vector<std::int16_t> head(whole.begin(), whole.begin() + 882);
        std::vector<std::int16_t> halfHead = head;
        for (auto& x : halfHead) x = static_cast<std::int16_t>(x * 64 / 128);

        auto& v = engine.createObject("sfx").addComponent<AudioSource>(clip);
        v.setLoop(true);
        Capture capture;
        v.play();
        sleepMs(1800);
        EXPECT_TRUE(v.isPlaying());
        EXPECT_LT(v.time(), clip->length());  // within its second round
        const std::vector<std::int16_t> heard = capture.take();
        const std::size_t start = whereStarts(heard, head);
        ASSERT_LT(start + whole.size() + 22050, heard.size()) << "less than a round and a quarter second heard";
        std::size_t differ = 0;
        for (std::size_t i = 0; start + i < heard.size(); ++i) differ += heard[start + i] != whole[i % whole.size()];
        EXPECT_EQ(differ, 0u) << "of " << heard.size() - start << " samples, across the seam at " << whole.size();

        // At half volume the mixer scales what the decoder wrote; stopped, it is silent.
        v.setLoop(false);
        v.setVolume(0.5f);
        v.play();
        sleepMs(400);
        v.stop();
        EXPECT_FALSE(v.isPlaying());
        sleepMs(100);
        const std::vector<std::int16_t> half = capture.take();
        const std::size_t from = whereStarts(half, halfHead);
        ASSERT_LT(from + 44100 / 4, half.size());
        differ = 0;
        std::size_t heardAfter = from;
        for (std::size_t i = 0; from + i < half.size(); ++i) {
            if (half[from + i] != 0) heardAfter = from + i;
            differ += i < 44100 / 4 && half[from + i] != whole[i] * 64 / 128;
        }
        EXPECT_EQ(differ, 0u);
        EXPECT_LT(heardAfter + 44100 / 20, half.size()) << "still heard after it stopped";
    }
}

TEST_F(AudioSourceTest, AnOggEffectPlayedOnceEndsAfterItsLength) {
    const auto clip = AudioClip::load(writeOggTone("once", 1.25, 2));
    ASSERT_TRUE(clip->decodedAsPlayed());
    SceneObject& o = engine.createObject("sfx");
    auto& once = o.addComponent<AudioSource>(clip);
    auto& again = o.addComponent<AudioSource>(clip);  // its own decoder, at its own place
    once.play();
    sleepMs(500);
    again.play();
    sleepMs(300);
    EXPECT_TRUE(once.isPlaying());
    EXPECT_GT(once.time(), again.time() + 0.3);
    sleepMs(700);
    engine.step(1.0f / 60);  // the ended round gives back its decoder
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(again.isPlaying());
    once.play();  // and gets a new one
    sleepMs(100);
    EXPECT_TRUE(once.isPlaying());
    EXPECT_GT(once.time(), 0.05);
}
