// Fizzmarrow: the game executable (fizzmarrow --help lists the options).
#include <cstdio>
#include <string>
#include <vector>

#include "game/app/App.h"

// The asset folder is set before parsing, so parse starts from options that already hold it. Help
// exits with 0, a bad command line with 2, and otherwise run() supplies the exit code.
int main(int argc, char** argv) {
    App::Options options;
    options.assets = App::assetFolder(FZ_ASSET_DIR);
    std::string error;
    switch (App::parse(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        case App::Parsed::kHelp:
            std::fputs(App::kUsage, stdout);
            return 0;
        case App::Parsed::kBad:
            std::fputs(error.c_str(), stderr);
            return 2;
        case App::Parsed::kRun:
            break;
    }
    return App(std::move(options)).run();
}
