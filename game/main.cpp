// Fizzmarrow: the game executable.
//   fizzmarrow [--headless] [--frames N | --seconds S] [--seed N] [--assets DIR]
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/backend/DetectorConexion.h"
#include "game/backend/StatsLoader.h"
#include "game/records/Coordinator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Display.h"
#include "platform/render/SdlHost.h"
#include "platform/services/ReachabilityChecker.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/Prefs.h"

namespace {

struct Options {
    bool headless = false;
    long frames = -1;
    double seconds = -1;
    long seed = -1;
    std::string assets;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", what);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            o.frames = std::stol(next("--frames"));
        } else if (a == "--seconds") {
            o.seconds = std::stod(next("--seconds"));
        } else if (a == "--seed") {
            o.seed = std::stol(next("--seed"));
        } else if (a == "--assets") {
            o.assets = next("--assets");
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

// Until the drawing layer lands: a window that shows the game's colour.
class PlaceholderDraw : public engine::EngineSystem {
  public:
    explicit PlaceholderDraw(SDL_Renderer* r) : renderer_(r) {}
    void render(engine::Engine&) override {
        SDL_SetRenderDrawColor(renderer_, 0x6a, 0x2c, 0x91, 0xff);
        SDL_RenderClear(renderer_);
    }

  private:
    SDL_Renderer* renderer_;
};

// Stops a scripted run after a number of frames or seconds.
class StopAfter : public engine::FrameHost {
  public:
    StopAfter(engine::FrameHost& inner, long frames, double seconds)
        : inner_(inner), frames_(frames), seconds_(seconds) {}
    void pollEvents(engine::Engine& e) override {
        inner_.pollEvents(e);
        if ((frames_ >= 0 && e.time().frameCount() >= frames_) ||
            (seconds_ >= 0 && e.time().unscaledTime() >= seconds_)) {
            e.quit();
        }
    }
    void present(engine::Engine& e) override { inner_.present(e); }

  private:
    engine::FrameHost& inner_;
    long frames_;
    double seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) return 2;
    engine::Settings::global() = engine::Settings::load("");
    engine::Engine engine;
    engine::Log::setFile(engine.application().persistentDataPath() + "/fizzmarrow.log");
    engine::Settings::global() = engine::Settings::load(engine.application().persistentDataPath() + "/settings.ini");
    if (opt.seed >= 0) engine.random().seed(static_cast<std::uint32_t>(opt.seed));
    Coordinator::loadSettings();
    engine.resources().setAssetFolder(opt.assets.empty() ? FZ_ASSET_DIR : opt.assets);
    // Polled every frame by the engine; the connectivity watch starts the checker.
    engine::HttpClient http(&engine);
    engine::ReachabilityChecker reachability(engine, http);
    engine::MemoryPreferenceStore store;
    engine::Prefs::bind(&store);

    if (!opt.headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "No display found: run with --headless to play without a window.\n");
        return 1;
    }
    try {
        engine::DisplayOptions shown;
        shown.title = engine.application().productName();
        shown.headless = opt.headless;
        engine::Display display(shown);
        engine::SdlHost host(display);
        PlaceholderDraw draw(display.renderer());
        engine.addSystem(&draw);
        engine.scenes().add(0, "Splash", [](engine::Engine& e) {
            e.createObject("Placeholder");
            // The first scene carries the singletons that everything later asks for.
            e.createObject("StatsLoader").addComponent<StatsLoader>();
            e.createObject("DetectorConexion").addComponent<DetectorConexion>();
        });
        engine.loadSceneNow(0);
        if (opt.headless && opt.frames < 0 && opt.seconds < 0) opt.seconds = 5;
        StopAfter stopper(host, opt.frames, opt.seconds);
        engine.run(stopper);
        engine.removeSystem(&draw);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::fprintf(stderr, "Run with --headless to play without a window.\n");
        return 1;
    }
    engine::Prefs::bind(nullptr);
    return 0;
}
