// The clips that the build synthesises: readable WAV files of sensible length
// and level, effects that start and end in silence, and music loops whose end
// joins their start without a jump; and the same of the files the game ships (the
// music and the longer effects encoded to Ogg Vorbis), once decoded.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/scenes/SceneCommon.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"

namespace fs = std::filesystem;

namespace {

// The synthesiser's own output, and the asset folder's sound files made from it.
const fs::path kSound = fs::path(FZ_BINARY_DIR) / "assets-build" / "sound";
const fs::path kShipped = fs::path(FZ_BINARY_DIR) / "assets" / "sound";

struct Wav {
    bool ok = false;
    std::string error;
    int channels = 0, rate = 0, bits = 0;
    std::vector<std::vector<float>> ch;  // samples per channel, full scale 1.0
    double seconds() const { return ch.empty() ? 0 : static_cast<double>(ch[0].size()) / rate; }
};

uint32_t le(const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}

Wav readWav(const fs::path& p) {
    Wav w;
    std::ifstream f(p, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        w.error = "not a RIFF WAVE file";
        return w;
    }
    size_t at = 12;
    bool fmt = false;
    while (at + 8 <= b.size()) {
        std::string id(reinterpret_cast<const char*>(b.data() + at), 4);
        size_t len = le(b, at + 4, 4);
        size_t body = at + 8;
        if (body + len > b.size()) {
            w.error = "chunk " + id + " runs past the end";
            return w;
        }
        if (id == "fmt ") {
            if (le(b, body, 2) != 1) {
                w.error = "not PCM";
                return w;
            }
            w.channels = static_cast<int>(le(b, body + 2, 2));
            w.rate = static_cast<int>(le(b, body + 4, 4));
            w.bits = static_cast<int>(le(b, body + 14, 2));
            fmt = true;
        } else if (id == "data") {
            if (!fmt || w.bits != 16 || w.channels < 1 || w.channels > 2) {
                w.error = "data before a 16-bit mono or stereo format";
                return w;
            }
            size_t frames = len / (2 * static_cast<size_t>(w.channels));
            w.ch.assign(static_cast<size_t>(w.channels), std::vector<float>(frames));
            for (size_t i = 0; i < frames; ++i)
                for (size_t c = 0; c < static_cast<size_t>(w.channels); ++c) {
                    auto v = static_cast<int16_t>(le(b, body + (i * static_cast<size_t>(w.channels) + c) * 2, 2));
                    w.ch[c][i] = static_cast<float>(v) / 32768.0f;
                }
            w.ok = true;
            return w;
        }
        at = body + len + (len & 1);
    }
    w.error = "no data chunk";
    return w;
}

Wav readOgg(const fs::path& p) {
    Wav w;
    OggVorbis_File f;
    if (ov_fopen(p.string().c_str(), &f) != 0) {
        w.error = "not an Ogg Vorbis file";
        return w;
    }
    const vorbis_info* info = ov_info(&f, -1);
    w.channels = info->channels;
    w.rate = static_cast<int>(info->rate);
    w.bits = 16;
    w.ch.assign(static_cast<size_t>(w.channels), {});
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float(&f, &pcm, 4096, &section);
        if (n < 0) {
            w.error = "a damaged stream";
            ov_clear(&f);
            return w;
        }
        if (n == 0) break;
        for (size_t c = 0; c < w.ch.size(); ++c) w.ch[c].insert(w.ch[c].end(), pcm[c], pcm[c] + n);
    }
    ov_clear(&f);
    w.ok = true;
    return w;
}

double rms(const std::vector<float>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(count));
}

struct ClipCase {
    const char* name;
    double minSeconds, maxSeconds;
    bool music;
};

const ClipCase kClips[] = {
    {"Click", 0.03, 0.15, false},
    {"Eat", 0.1, 0.8, false},
    {"Combo", 0.4, 2.0, false},
    {"Clear", 0.5, 2.5, false},
    {"Seven", 0.4, 2.5, false},
    {"Win", 1.5, 3.0, false},
    {"Fail", 1.0, 3.0, false},
    {"Nope", 0.15, 0.6, false},
    {"MainMenuMorning", 45, 90, true},
    {"MainMenuNight", 45, 90, true},
    {"BackGroundMorning", 45, 90, true},
    {"BackGroundNight", 45, 90, true},
    // The background track loops under the music, decoded by its voice as it plays.
    {"Fizz", 4, engine::AudioClip::kStreamedFrom - 0.5, true},
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class Clips : public ::testing::TestWithParam<ClipCase> {};

// Length, level, clipping and the clean start, end or loop seam of one clip.
void expectClean(const ClipCase& c, const Wav& w) {
    EXPECT_EQ(w.rate, 44100);
    EXPECT_GE(w.seconds(), c.minSeconds) << c.name;
    EXPECT_LE(w.seconds(), c.maxSeconds) << c.name;

    for (const auto& s : w.ch) {
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_LT(peak, 0.99f) << c.name << " clips";
        EXPECT_GT(peak, 0.3f) << c.name << " is too quiet";
        EXPECT_GT(rms(s, 0, s.size()), c.music ? 0.05 : 0.03) << c.name << " is too quiet";

        // the largest step between neighbouring samples anywhere in the clip
        float maxStep = 0;
        for (size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, std::fabs(s[i] - s[i - 1]));
        if (c.music) {
            // the wrap from the last sample to the first is as smooth as the music itself,
            // and the level does not drop or jump across it
            const float seam = std::fabs(s.front() - s.back());
            EXPECT_LE(seam, std::max(0.02f, maxStep * 0.5f)) << c.name << " jumps at the loop point";
            const size_t window = 44100 / 50;
            const double head = rms(s, 0, window), tail = rms(s, s.size() - window, window);
            EXPECT_GT(head, 0.01) << c.name << " starts in silence: the loop would gap";
            EXPECT_LT(std::max(head, tail) / std::min(head, tail), 2.0) << c.name << " changes level at the loop point";
        } else {
            // effects start and end at rest, so playing or cutting them never pops
            EXPECT_LT(std::fabs(s.front()), 0.01f) << c.name;
            EXPECT_LT(std::fabs(s.back()), 0.01f) << c.name;
            EXPECT_LT(rms(s, s.size() - 441, 441), 0.01) << c.name << " is cut off while still sounding";
        }
    }
}

TEST_P(Clips, AreAudibleCleanAndOfTheirLength) {
    const ClipCase c = GetParam();
    const fs::path p = kSound / (std::string(c.name) + ".wav");
    ASSERT_TRUE(fs::is_regular_file(p)) << p;
    const Wav w = readWav(p);
    ASSERT_TRUE(w.ok) << c.name << ": " << w.error;
    expectClean(c, w);
}

TEST_P(Clips, ShipAsMadeOrAsOggVorbisAndStayClean) {
    const ClipCase c = GetParam();
    const fs::path ogg = kShipped / (std::string(c.name) + ".ogg"), wav = kShipped / (std::string(c.name) + ".wav");
    ASSERT_NE(fs::is_regular_file(ogg), fs::is_regular_file(wav)) << c.name << ": one file, in one format";
    if (c.music) {
        EXPECT_TRUE(fs::is_regular_file(ogg)) << c.name << ": music ships compressed";
    }
    const Wav w = fs::is_regular_file(ogg) ? readOgg(ogg) : readWav(wav);
    ASSERT_TRUE(w.ok) << c.name << ": " << w.error;
    expectClean(c, w);
}

TEST_P(Clips, LoadThroughSdl) {
    const fs::path p = kSound / (std::string(GetParam().name) + ".wav");
    SDL_AudioSpec format;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    ASSERT_NE(SDL_LoadWAV(p.string().c_str(), &format, &buf, &len), nullptr) << SDL_GetError();
    EXPECT_EQ(format.freq, 44100);
    EXPECT_EQ(format.format, AUDIO_S16LSB);
    EXPECT_GT(len, 0u);
    SDL_FreeWAV(buf);
}

TEST_P(Clips, AreHeldAsTheirLengthMakesCheapest) {
    // Music streams from its file; an Ogg effect is decoded by its voice as it plays
    // (the game's come to 1.2-8 s, well over what a decoder holds); a WAV is short.
    const ClipCase c = GetParam();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(engine::AudioDevice::open());
    const std::string file = engine::AudioClip::fileFor((kShipped / c.name).string());
    const auto clip = engine::AudioClip::load(file);
    const bool ogg = file.ends_with(".ogg");
    EXPECT_EQ(clip->streamed(), clip->length() >= engine::AudioClip::kStreamedFrom) << c.name;
    EXPECT_EQ(clip->decodedAsPlayed(), ogg && !clip->streamed()) << c.name;
}

std::string clipName(const ::testing::TestParamInfo<ClipCase>& p) { return p.param.name; }
INSTANTIATE_TEST_SUITE_P(Synth, Clips, ::testing::ValuesIn(kClips), clipName);

TEST(Synth, TheBackgroundTrackSitsWellUnderEachMusicTrack) {
    // Both play at once from the first scene on: at its voice's volume the bed is at
    // least 10 dB quieter than any music, so it is heard as the room, not a second tune.
    const Wav bed = readWav(kSound / (std::string(SceneCommon::kBackgroundTrack) + ".wav"));
    ASSERT_TRUE(bed.ok) << bed.error;
    const double bedLevel = SceneCommon::kBackgroundTrackVolume * rms(bed.ch[0], 0, bed.ch[0].size());
    for (const char* name : {"MainMenuMorning", "MainMenuNight", "BackGroundMorning", "BackGroundNight"}) {
        const Wav music = readWav(kSound / (std::string(name) + ".wav"));
        ASSERT_TRUE(music.ok) << name << ": " << music.error;
        const double dB = 20 * std::log10(rms(music.ch[0], 0, music.ch[0].size()) / bedLevel);
        EXPECT_GE(dB, 10.0) << name;
    }
}

TEST(Synth, SameRecipesGiveTheSameFiles) {
    // The build must be reproducible: a clip made twice is byte for byte the same.
    // The generator is run again into a scratch folder and one effect and one loop compared.
    const fs::path synth = fs::path(FZ_BINARY_DIR) / "assets-build" / "fz_synth";
    ASSERT_TRUE(fs::is_regular_file(synth)) << synth;
    const fs::path scratch = fs::temp_directory_path() / ("fz_synth_test_" + std::to_string(::getpid()));
    const std::string cmd = "'" + synth.string() + "' '" + scratch.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const char* n : {"Combo", "MainMenuNight"}) {
        std::ifstream a(kSound / (std::string(n) + ".wav"), std::ios::binary),
            b(scratch / (std::string(n) + ".wav"), std::ios::binary);
        std::string sa((std::istreambuf_iterator<char>(a)), {}), sb((std::istreambuf_iterator<char>(b)), {});
        EXPECT_FALSE(sa.empty());
        EXPECT_TRUE(sa == sb) << n << " differs between two runs";
    }
    fs::remove_all(scratch);
}

TEST(Synth, TheAssetFolderHoldsTheGameFilesAndNoBuildFiles) {
    const fs::path assets = fs::path(FZ_BINARY_DIR) / "assets";
    for (const auto& entry : fs::recursive_directory_iterator(assets)) {
        const std::string name = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        EXPECT_NE(name, "CMakeFiles") << entry.path();
        EXPECT_NE(name, "CMakeLists.txt") << entry.path();
        EXPECT_NE(name, "fz_synth") << entry.path();
        EXPECT_TRUE(ext != ".cpp" && ext != ".h" && ext != ".cmake" && name != "Makefile") << entry.path();
    }
}
