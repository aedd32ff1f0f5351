// A run of the game: its command line, the settings, the window (or none), the services
// and the first scene, then the frames until the run ends.
//   fizzmarrow --help lists the options.
// Headless runs step a fixed frame time (1/60 s unless --fps says otherwise), so a
// scripted run gives the same pictures every time.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {
class Display;
class Engine;
class SdlHost;
}  // namespace engine

class App {
  public:
    struct Options {
        std::string assets;  // the asset folder
        bool headless = false;
        long frames = -1;
        int fps = 60;
        double seconds = -1;
        long seed = -1;
        std::string scene;
        std::string script;
        std::string shots;
        int level = 0;
        bool autoplay = false;
        bool keys = false;
        int gold = -1;
        bool stats = false;
    };

    // The asset folder the build names: an absolute one as it is, a relative one from the
    // program's own folder (an installed game: /usr/games finds ../share/games/fizzmarrow),
    // never from the current folder.
    static std::string assetFolder(const std::string& built);

    // What --help prints; an unknown option prints it too, after naming the option.
    static const char* const kUsage;

    enum class Parsed { kRun, kHelp, kBad };
    // Reads the arguments after the program's name into options, which hold the
    // defaults on the way in. On kBad, error is what to tell the user (on stderr).
    static Parsed parse(const std::vector<std::string>& args, Options& options, std::string& error);

    explicit App(Options options) : options_(std::move(options)) {}
    // The run; returns the process's exit status (1 when it could not run).
    int run();

  private:
    void openFirstScene(engine::Engine& engine);
    void playFrames(engine::Engine& engine, engine::SdlHost& window, engine::Display& display);

    Options options_;
};
