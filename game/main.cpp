// Fizzmarrow: the game executable.
//   fizzmarrow --help lists the options.
// Headless runs step a fixed frame time (1/60 s unless --fps says otherwise), so a
// scripted run gives the same pictures every time.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/backend/BoardPlayer.h"
#include "game/backend/DetectorConexion.h"
#include "game/backend/StatsLoader.h"
#include "game/board/GameControll.h"
#include "game/levels/HouseAdContent.h"
#include "game/levels/LevelTable.h"
#include "game/records/Coordinator.h"
#include "game/records/InstallationSecret.h"
#include "game/records/RefreshPlayerPrefs.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/GameWiring.h"
#include "game/scenes/MainGameScene.h"
#include "game/scenes/Prefabs.h"
#include "game/scenes/SceneOptions.h"
#include "game/scenes/Scenes.h"
#include "game/state/CandyKinds.h"
#include "game/ui/I18n.h"
#include "game/ui/ShareButton.h"
#include "platform/audio/AudioDevice.h"
#include "platform/base/Error.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameStats.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/render/ArtLibrary.h"
#include "platform/render/Display.h"
#include "platform/render/InputScript.h"
#include "platform/render/SdlHost.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/services/BackendGameServices.h"
#include "platform/services/DesktopBrowserOpener.h"
#include "platform/services/DesktopShareSheet.h"
#include "platform/services/HouseAdService.h"
#include "platform/services/RatePrompt.h"
#include "platform/services/ReachabilityChecker.h"
#include "platform/store/Prefs.h"
#include "platform/store/PrefsFlush.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Stage.h"

namespace {

struct Options {
    bool headless = false;
    long frames = -1;
    int fps = 60;
    double seconds = -1;
    long seed = -1;
    std::string assets = FZ_ASSET_DIR;
    std::string scene;
    std::string script;
    std::string shots;
    int level = 0;
    bool autoplay = false;
    bool keys = false;
    int gold = -1;
    bool stats = false;
};

constexpr const char* kUsage =
    "usage: fizzmarrow [options]\n"
    "  --help          print these options and exit\n"
    "  --headless      run without a window (a fixed frame time, no sleeping)\n"
    "  --frames N      stop after N frames\n"
    "  --seconds S     stop after S seconds of game time\n"
    "  --fps N         frames a second of a headless run (default 60)\n"
    "  --seed N        fix the random candies\n"
    "  --assets DIR    the asset folder\n"
    "  --scene NAME    open this scene instead of the splash (\"Map\", \"Withdraw\", ...)\n"
    "  --script FILE   play a timed list of taps, back presses and screenshots\n"
    "  --shots DIR     where screenshots go\n"
    "  --level N       open level N straight away\n"
    "  --autoplay      a bot plays the board\n"
    "  --keys          with --autoplay: the bot plays by the keyboard\n"
    "  --gold N        start with N gold coins\n"
    "  --stats         at the end, print one line of frame times, rasterisations and memory\n";

enum class Parsed { kRun, kHelp, kBad };

Parsed parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", what);
                std::exit(2);
            }
            return argv[++i];
        };
        try {
            // clang-format off
            if (a == "--help" || a == "-h") return Parsed::kHelp;
            if (a == "--headless") o.headless = true;
            else if (a == "--frames") o.frames = std::stol(next("--frames"));
            else if (a == "--seconds") o.seconds = std::stod(next("--seconds"));
            else if (a == "--fps") o.fps = std::stoi(next("--fps"));
            else if (a == "--seed") o.seed = std::stol(next("--seed"));
            else if (a == "--assets") o.assets = next("--assets");
            else if (a == "--scene") o.scene = next("--scene");
            else if (a == "--script") o.script = next("--script");
            else if (a == "--shots") o.shots = next("--shots");
            else if (a == "--level") o.level = std::stoi(next("--level"));
            else if (a == "--autoplay") o.autoplay = true;
            else if (a == "--keys") o.keys = true;
            else if (a == "--gold") o.gold = std::stoi(next("--gold"));
            else if (a == "--stats") o.stats = true;
            // clang-format on
            else {
                std::fprintf(stderr, "unknown option %s\n%s", a.c_str(), kUsage);
                return Parsed::kBad;
            }
        } catch (const std::logic_error&) {
            std::fprintf(stderr, "%s needs a number\n", a.c_str());
            return Parsed::kBad;
        }
    }
    if (o.fps < 1 || o.fps > 1000) {
        std::fprintf(stderr, "--fps needs a number from 1 to 1000\n");
        return Parsed::kBad;
    }
    return Parsed::kRun;
}

// Stops a run after a number of frames or seconds.
class StopAfter : public engine::FrameHost {
  public:
    StopAfter(engine::FrameHost& inner, long frames, double seconds)
        : inner_(inner), frames_(frames), seconds_(seconds) {}
    void pollEvents(engine::Engine& e) override {
        inner_.pollEvents(e);
        if ((frames_ >= 0 && e.time().frameCount() >= frames_) ||
            (seconds_ >= 0 && e.time().unscaledTime() >= seconds_ - 1e-6)) {
            e.quit();
        }
    }
    void present(engine::Engine& e) override { inner_.present(e); }
    void waitEvents(engine::Engine& e, double seconds) override {
        if (seconds_ >= 0) seconds = std::min(seconds, std::max(0.0, seconds_ - e.time().unscaledTime()));
        inner_.waitEvents(e, seconds);
    }

  private:
    engine::FrameHost& inner_;
    long frames_;
    double seconds_;
};

// A level opened straight from the command line skips the splash, so it brings what
// the splash would have made: the first start's wipe of the store (before anything
// writes to it), the stats loader with the cipher key and the network list, and the
// connectivity watch. Without them a won level could be paid nothing.
void splashSingletons(engine::Engine& e) {
    e.createObject("RefreshPlayerPrefs").addComponent<RefreshPlayerPrefs>();
    e.createObject("StatsLoader").addComponent<StatsLoader>();
    e.createObject("DetectorConexion").addComponent<DetectorConexion>();
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    switch (parse(argc, argv, opt)) {
        case Parsed::kHelp:
            std::fputs(kUsage, stdout);
            return 0;
        case Parsed::kBad:
            return 2;
        case Parsed::kRun:
            break;
    }
    engine::Settings::global() = engine::Settings::load("");
    engine::Engine engine;
    engine::Log::setFile(engine.application().persistentDataPath() + "/fizzmarrow.log");
    engine::Settings::global() = engine::Settings::load(engine.application().persistentDataPath() + "/settings.ini");
    if (opt.seed >= 0) engine.random().seed(static_cast<std::uint32_t>(opt.seed));
    if (opt.headless) {
        // Headless frames run faster than real time; the wall clock (which the level
        // clock and the music read) follows the game's own time so a run is the same
        // whatever the machine's speed.
        const std::int64_t startUnix = engine.wallClock().now().unixSeconds;
        engine.wallClock().setSource([&engine, startUnix] {
            return engine::LocalDateTime::fromUnix(startUnix + static_cast<std::int64_t>(engine.time().unscaledTime()));
        });
    }
    Coordinator::loadSettings();
    engine.resources().setAssetFolder(opt.assets);
    // Polled every frame by the engine; the connectivity watch starts the checker.
    engine::HttpClient http(&engine);
    engine::ReachabilityChecker reachability(engine, http);
    auto store = engine::SqlitePreferenceStore::openInFolder(engine.application().persistentDataPath());
    engine::Prefs::Binding storeBinding(store.get());
    engine::PrefsFlush prefsFlush(engine);
    SceneOptions::autoplay = opt.autoplay;
    SceneOptions::autoplayKeys = opt.keys;
    if (opt.script.empty()) SceneOptions::shots = opt.shots;
    // A script that plays a level goes on past its end panel.
    SceneOptions::keepGoing = opt.autoplay && !opt.script.empty();
    SceneOptions::gold = opt.gold;

    if (!opt.headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "No display found: run with --headless to play without a window.\n");
        return 1;
    }
    const float fixedFrame = 1.0f / static_cast<float>(opt.fps);
    int status = 0;
    try {
        engine::Display display(
            {engine.application().productName(), opt.headless ? 720 : 450, opt.headless ? 1280 : 800, opt.headless});
        engine::SdlHost sdl(display);
        engine::Stage stage(engine, display);
        engine.resources().setAssetFolder(opt.assets);
        engine::Fonts::addFolder(opt.assets + "/fonts");
        engine::ArtLibrary::registerFolder(engine.resources(), opt.assets + "/art", "art",
                                           engine::ArtLibrary::defaultWorldWidth);
        engine::AudioDevice::open();
        // Our own ads and the desktop's way of sharing.
        engine::HouseAdService ads(engine);
        ads.setContent(HouseAdContent::nextLevels);
        engine::AdService::Binding adsBinding(&ads);
        engine::DesktopShareSheet shareSheet(engine.application());
        engine::ShareSheet::Binding shareSheetBinding(&shareSheet);
        engine::DesktopBrowserOpener browser(&engine);
        engine::BrowserOpener::Binding browserBinding(&browser);
        // Our own game services, kept by the backend; the player is read when a sign-in starts.
        engine::BackendGameServices gameServices(
            engine, http,
            {Coordinator::HOST, engine::Settings::global().get(engine::setting::kProductName),
             InstallationSecret::kHeader},
            BoardPlayer::identity);
        engine::GameServices::Binding gameServicesBinding(&gameServices);
        // Our rate prompt, in the game's words and colours.
        engine::RatePrompt ratePrompt(engine);
        ratePrompt.setTexts([] {
            const auto& t = I18n::Fields();
            return engine::RatePrompt::Texts{t["rate_title"], t["yes_button"],     t["no_button"],   t["later_button"],
                                             t["sendButton"], t["not_now_button"], t["never_button"]};
        });
        ratePrompt.setLook([&engine] {
            engine::RatePrompt::Look look;
            auto& res = engine.resources();
            look.panel = res.get<engine::Sprite>("art/ui/panel");
            look.button = res.get<engine::Sprite>("art/ui/buttonWide");
            look.star = res.get<engine::Sprite>("art/ui/iconStar");
            return look;
        });
        ratePrompt.setStoreUrl(ShareButton::storeLink());
        engine::RatePrompt::Binding ratePromptBinding(&ratePrompt);

        GameWiring::install();
        Scenes::registerAll(engine);
        if (opt.level > 0) {
            const LevelDefinition* level = LevelTable::game().level(opt.level);
            if (!level) throw engine::Error("there is no level " + std::to_string(opt.level));
            level->applyToGameData();
            // The goal pictures a level card would have handed over.
            GameAssets::load(engine);
            const auto& goals = *level->collection;
            if (level->missionType == GameData::MISSIONTYPE::COLLECTION) {
                auto picture = [&](const GameData::Collection& g) {
                    const CandyKind* kind = CandyKinds::of(g.KeoCollection);
                    return kind ? Prefabs::candySprite(engine, std::string(kind->name)) : nullptr;
                };
                if (!goals.empty()) GameData::Keo1 = picture(goals[0]);
                if (goals.size() > 1) GameData::Keo2 = picture(goals[1]);
            }
            engine.loadSceneNow(MainGameScene::kName);
            splashSingletons(engine);
        } else if (opt.scene.empty()) {
            engine.loadSceneNow(0);
        } else {
            engine.loadSceneNow(opt.scene);
            // A menu scene opened by name skips the splash as a level does.
            splashSingletons(engine);
        }

        std::unique_ptr<engine::InputScript> script;
        engine::FrameHost* host = &sdl;
        if (!opt.script.empty()) {
            script = std::make_unique<engine::InputScript>(
                sdl, display, engine::InputScript::load(opt.script, fixedFrame), opt.shots);
            engine.addSystem(script.get());
            host = script.get();
        }
        // An autoplayed level ends the run itself once its end panel is up.
        if (opt.headless && opt.frames < 0 && opt.seconds < 0) opt.seconds = opt.autoplay ? 300 : (script ? 60 : 5);
        StopAfter stopper(*host, opt.frames, opt.seconds);
        // What a windowed run draws while a board is live, for the benchmarks.
        struct PlayFrames : engine::EngineSystem {
            std::uint64_t seen = 0, drawn = 0;
            double seconds = 0.0;
            void endOfFrame(engine::Engine& e) override {
                if (!GameControll::isGameOver && e.findWithTag("keo")) {
                    seconds += e.time().unscaledDeltaTime();
                    drawn += e.framesDrawn() - seen;
                }
                seen = e.framesDrawn();
            }
        } playFrames;
        if (opt.stats && !opt.headless) engine.addSystem(&playFrames);
        engine::FrameStats stats;
        engine::FrameStats play;  // the frames of a live board, countdown and end panel left out
        if (opt.headless) {
            // A fixed frame time and no sleeping: deterministic and fast.
            while (!engine.quitRequested()) {
                stopper.pollEvents(engine);
                if (engine.quitRequested()) break;
                const bool playing = opt.stats && !GameControll::isGameOver && engine.findWithTag("keo");
                stats.beginFrame();
                engine.step(fixedFrame);
                stopper.present(engine);
                stats.endFrame();
                if (playing) play.add(stats.lastMs());
                if (script && script->finished() && opt.frames < 0) engine.quit();
            }
            // Where a headless run ended, for whoever checks a walk-through.
            engine::Log::info("Run ended in scene " + engine.activeSceneName());
            engine.shutdown();
        } else {
            engine.run(stopper);
        }
        if (opt.stats) {
            // One line for the benchmarks to read.
            std::printf(
                "stats: frames %zu frame_p50_ms %.3f frame_p99_ms %.3f play_frames %zu play_p50_ms %.3f "
                "play_p99_ms %.3f rasterisations %llu cpu_s %.3f peak_rss_kb %ld frames_drawn %llu play_drawn %llu "
                "play_seconds %.3f\n",
                stats.frames(), stats.percentileMs(50), stats.percentileMs(99), play.frames(), play.percentileMs(50),
                play.percentileMs(99), static_cast<unsigned long long>(engine::Texture::rasterisations()),
                engine::FrameStats::cpuSeconds(), engine::FrameStats::peakResidentKb(),
                static_cast<unsigned long long>(engine.framesDrawn()),
                static_cast<unsigned long long>(playFrames.drawn), playFrames.seconds);
        }
        if (script) engine.removeSystem(script.get());
        engine.removeSystem(&playFrames);
    } catch (const std::exception& e) {
        engine.shutdown();
        std::fprintf(stderr, "%s\n", e.what());
        if (!opt.headless) std::fprintf(stderr, "Run with --headless to play without a window.\n");
        status = 1;
    }
    engine::Fonts::closeAll();
    engine::AudioDevice::close();
    return status;
}
