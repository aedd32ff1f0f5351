#include "game/app/App.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "game/app/AppServices.h"
#include "game/backend/DetectorConexion.h"
#include "game/backend/StatsLoader.h"
#include "game/board/GameControll.h"
#include "game/levels/LevelControll.h"
#include "game/levels/LevelTable.h"
#include "game/records/Coordinator.h"
#include "game/records/RefreshPlayerPrefs.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/GameWiring.h"
#include "game/scenes/Prefabs.h"
#include "game/scenes/SceneOptions.h"
#include "game/scenes/Scenes.h"
#include "game/state/CandyKinds.h"
#include "game/state/SceneIds.h"
#include "platform/audio/AudioDevice.h"
#include "platform/base/Error.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameStats.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/render/ArtLibrary.h"
#include "platform/render/Display.h"
#include "platform/render/InputScript.h"
#include "platform/render/SdlHost.h"
#include "platform/render/Texture.h"
#include "platform/store/FolderLock.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Stage.h"

const char* const App::kUsage =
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

std::string App::assetFolder(const std::string& built) {
    const std::filesystem::path folder(built);
    if (folder.is_absolute()) return built;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return built;
    return (program.parent_path() / folder).lexically_normal().string();
}

App::Parsed App::parse(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool missing = false;
        auto next = [&]() -> std::string {
            if (i + 1 >= args.size()) {
                missing = true;
                return "0";
            }
            return args[++i];
        };
        try {
            // clang-format off
            if (a == "--help" || a == "-h") return Parsed::kHelp;
            if (a == "--headless") o.headless = true;
            else if (a == "--frames") o.frames = std::stol(next());
            else if (a == "--seconds") o.seconds = std::stod(next());
            else if (a == "--fps") o.fps = std::stoi(next());
            else if (a == "--seed") o.seed = std::stol(next());
            else if (a == "--assets") o.assets = next();
            else if (a == "--scene") o.scene = next();
            else if (a == "--script") o.script = next();
            else if (a == "--shots") o.shots = next();
            else if (a == "--level") o.level = std::stoi(next());
            else if (a == "--autoplay") o.autoplay = true;
            else if (a == "--keys") o.keys = true;
            else if (a == "--gold") o.gold = std::stoi(next());
            else if (a == "--stats") o.stats = true;
            // clang-format on
            else {
                error = "unknown option " + a + "\n" + kUsage;
                return Parsed::kBad;
            }
        } catch (const std::logic_error&) {
            error = a + " needs a number\n";
            return Parsed::kBad;
        }
        if (missing) {
            error = a + " needs a value\n";
            return Parsed::kBad;
        }
    }
    if (o.fps < 1 || o.fps > 1000) {
        error = "--fps needs a number from 1 to 1000\n";
        return Parsed::kBad;
    }
    return Parsed::kRun;
}

namespace {

// Stops a run after a number of frames or seconds.
class StopAfter : public engine::FrameHost {
  public:
    StopAfter(engine::FrameHost& inner, long frames, double seconds)
        : inner_(inner), frames_(frames), seconds_(seconds) {}
    void pollEvents(engine::Engine& e) override {
        inner_.pollEvents(e);
        if ((frames_ >= 0 && e.time().frameCount() >= frames_) ||
            (seconds_ >= 0 && e.time().unscaledTime() >= seconds_ - 1e-6)) {
            if (endedIn_.empty()) endedIn_ = e.activeSceneName();
            e.quit();
        }
    }
    // The scene the run was in when its time or frames ran out ("" when it ended
    // otherwise).
    const std::string& endedIn() const { return endedIn_; }
    void present(engine::Engine& e) override { inner_.present(e); }
    void waitEvents(engine::Engine& e, double seconds) override {
        // Counted frames come only by stepping; the end comes at its time, not at an event.
        if (frames_ >= 0) seconds = 0.0;
        if (seconds_ >= 0) {
            const double left = std::max(0.0, seconds_ - e.time().unscaledTime());
            seconds = seconds < 0.0 ? left : std::min(seconds, left);
        }
        inner_.waitEvents(e, seconds);
    }
    bool eventsWaiting(engine::Engine& e) override { return inner_.eventsWaiting(e); }

  private:
    engine::FrameHost& inner_;
    long frames_;
    double seconds_;
    std::string endedIn_;
};

// The frame times of a headless run (those of a live board apart: countdown and end
// panel left out), and its end once a script has played out.
class HeadlessFrames : public engine::FrameHost {
  public:
    HeadlessFrames(engine::FrameHost& inner, bool watchBoard, const engine::InputScript* script, bool untilScriptEnds)
        : inner_(inner), watchBoard_(watchBoard), script_(script), untilScriptEnds_(untilScriptEnds) {}
    void pollEvents(engine::Engine& e) override {
        inner_.pollEvents(e);
        if (e.quitRequested()) return;
        playing_ = watchBoard_ && !GameControll::isGameOver && e.findWithTag("keo");
        all.beginFrame();
    }
    void waitEvents(engine::Engine& e, double seconds) override { inner_.waitEvents(e, seconds); }
    void present(engine::Engine& e) override {
        inner_.present(e);
        all.endFrame();
        if (playing_) play.add(all.lastMs());
        if (untilScriptEnds_ && script_ && script_->finished()) e.quit();
    }
    engine::FrameStats all;
    engine::FrameStats play;

  private:
    engine::FrameHost& inner_;
    bool watchBoard_;
    const engine::InputScript* script_;
    bool untilScriptEnds_;
    bool playing_ = false;
};

// The window (an offscreen one for a headless run) with what draws into it: the stage,
// the fonts, the art and the sound device.
struct Window {
    Window(engine::Engine& e, const App::Options& o)
        : display({e.application().productName(), o.headless ? 720 : 450, o.headless ? 1280 : 800, o.headless}),
          host(display),
          stage(e, display) {
        engine::Fonts::addFolder(o.assets + "/fonts");
        engine::ArtLibrary::registerFolder(e.resources(), o.assets + "/art", "art",
                                           engine::ArtLibrary::defaultWorldWidth);
        engine::AudioDevice::open();
    }
    engine::Display display;
    engine::SdlHost host;
    engine::Stage stage;
};

// A level or a menu scene opened straight from the command line skips the splash, so
// it brings what the splash would have made: the first start's wipe of the store
// (before anything writes to it), the stats loader with the cipher key and the network
// list, and the connectivity watch. Without them a won level could be paid nothing.
void splashSingletons(engine::Engine& e) {
    e.createObject("RefreshPlayerPrefs").addComponent<RefreshPlayerPrefs>();
    e.createObject("StatsLoader").addComponent<StatsLoader>();
    e.createObject("DetectorConexion").addComponent<DetectorConexion>();
}

// What a windowed run draws while a board is live, for the benchmarks.
struct WindowedPlay : engine::EngineSystem {
    std::uint64_t seen = 0, drawn = 0;
    double seconds = 0.0;
    void endOfFrame(engine::Engine& e) override {
        if (!GameControll::isGameOver && e.findWithTag("keo")) {
            seconds += e.time().unscaledDeltaTime();
            drawn += e.framesDrawn() - seen;
        }
        seen = e.framesDrawn();
    }
};

// The stats line the benchmarks read.
void printStats(const engine::Engine& e, const HeadlessFrames* frames, const WindowedPlay& windowed) {
    engine::FrameStats none;
    const engine::FrameStats& all = frames ? frames->all : none;
    const engine::FrameStats& play = frames ? frames->play : none;
    std::printf(
        "stats: frames %zu frame_p50_ms %.3f frame_p99_ms %.3f play_frames %zu play_p50_ms %.3f "
        "play_p99_ms %.3f rasterisations %llu cpu_s %.3f peak_rss_kb %ld frames_drawn %llu play_drawn %llu "
        "play_seconds %.3f renderer %s\n",
        all.frames(), all.percentileMs(50), all.percentileMs(99), play.frames(), play.percentileMs(50),
        play.percentileMs(99), static_cast<unsigned long long>(engine::Texture::rasterisations()),
        engine::FrameStats::cpuSeconds(), engine::FrameStats::peakResidentKb(),
        static_cast<unsigned long long>(e.framesDrawn()), static_cast<unsigned long long>(windowed.drawn),
        windowed.seconds, engine::Display::current() ? engine::Display::current()->rendererName().c_str() : "none");
}

}  // namespace

int App::run() {
    const std::string dataFolder = engine::Application().persistentDataPath();
    // One game per data folder: a second one would write its own copy of the store
    // over the first one's, and coin would be lost or paid twice. Taken before the log
    // and the store are opened, held until the process ends.
    std::optional<engine::FolderLock> folderLock;
    try {
        folderLock.emplace(dataFolder, "fizzmarrow.lock");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (!folderLock->held()) {
        std::fprintf(stderr, "Fizzmarrow is already running on the data folder %s.\n", dataFolder.c_str());
        return 1;
    }
    engine::Settings::global() = engine::Settings::load(dataFolder + "/settings.ini");
    engine::Engine engine;
    engine::Log::setFile(dataFolder + "/fizzmarrow.log");
    if (!options_.headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "No display found: run with --headless to play without a window.\n");
        return 1;
    }
    if (options_.seed >= 0) engine.random().seed(static_cast<std::uint32_t>(options_.seed));
    if (options_.headless) {
        // Headless frames run faster than real time; the wall clock (which the level
        // clock and the music read) follows the game's own time so a run is the same
        // whatever the machine's speed.
        const std::int64_t startUnix = engine.wallClock().now().unixSeconds;
        engine.wallClock().setSource([&engine, startUnix] {
            return engine::LocalDateTime::fromUnix(startUnix + static_cast<std::int64_t>(engine.time().unscaledTime()));
        });
    }
    Coordinator::loadSettings();
    engine.resources().setAssetFolder(options_.assets);
    SceneOptions::autoplay = options_.autoplay;
    SceneOptions::autoplayKeys = options_.keys;
    if (options_.script.empty()) SceneOptions::shots = options_.shots;
    // A script that plays a level goes on past its end panel.
    SceneOptions::keepGoing = options_.autoplay && !options_.script.empty();
    SceneOptions::gold = options_.gold;

    int status = 0;
    // The services outlive the window: the engine writes the store while it shuts down,
    // on every way out.
    std::optional<AppServices> services;
    try {
        Window window(engine, options_);
        services.emplace(engine);
        GameWiring::install();
        Scenes::registerAll(engine);
        openFirstScene(engine);
        playFrames(engine, window.host, window.display);
    } catch (const std::exception& e) {
        engine.shutdown();
        std::fprintf(stderr, "%s\n", e.what());
        if (!options_.headless) std::fprintf(stderr, "Run with --headless to play without a window.\n");
        status = 1;
    }
    services.reset();
    engine::Fonts::closeAll();
    engine::AudioDevice::close();
    return status;
}

void App::openFirstScene(engine::Engine& engine) {
    if (options_.level > 0) {
        const LevelDefinition* level = LevelTable::game().level(options_.level);
        if (!level) throw engine::Error("there is no level " + std::to_string(options_.level));
        GameAssets::load(engine);
        // The goal pictures a level card would have handed over.
        LevelControll::choose(*level, [&engine](const GameData::Collection& goal) {
            const CandyKind* kind = CandyKinds::of(goal.KeoCollection);
            return kind ? Prefabs::candySprite(engine, std::string(kind->name)) : nullptr;
        });
        engine.loadSceneNow(SceneIds::kMainGame.name);
        splashSingletons(engine);
        return;
    }
    if (options_.scene.empty()) {
        engine.loadSceneNow(SceneIds::kSplash.index);
        return;
    }
    engine.loadSceneNow(options_.scene);
    // A menu scene opened by name skips the splash as a level does.
    splashSingletons(engine);
}

void App::playFrames(engine::Engine& engine, engine::SdlHost& window, engine::Display& display) {
    const float fixedFrame = 1.0f / static_cast<float>(options_.fps);
    std::unique_ptr<engine::InputScript> script;
    engine::FrameHost* host = &window;
    if (!options_.script.empty()) {
        script = std::make_unique<engine::InputScript>(
            window, display, engine::InputScript::load(options_.script, fixedFrame), options_.shots);
        engine.addSystem(script.get());
        host = script.get();
    }
    // An autoplayed level ends the run itself once its end panel is up.
    long frames = options_.frames;
    double seconds = options_.seconds;
    if (options_.headless && frames < 0 && seconds < 0) seconds = options_.autoplay ? 300 : (script ? 60 : 5);
    StopAfter stopper(*host, frames, seconds);
    WindowedPlay windowed;
    if (options_.stats && !options_.headless) engine.addSystem(&windowed);
    std::optional<HeadlessFrames> headless;
    if (options_.headless) {
        headless.emplace(stopper, options_.stats, script.get(), frames < 0);
        engine.runFixedStep(*headless, fixedFrame);
        // Where a headless run ended, for whoever checks a walk-through.
        engine::Log::info("Run ended in scene " + engine.activeSceneName());
        engine.shutdown();
    } else {
        engine.run(stopper);
        if (!stopper.endedIn().empty()) engine::Log::info("Run ended in scene " + stopper.endedIn());
    }
    if (options_.stats) printStats(engine, headless ? &*headless : nullptr, windowed);
    if (script) engine.removeSystem(script.get());
    engine.removeSystem(&windowed);
}
