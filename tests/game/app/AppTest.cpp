/*
 * Checks how App turns a command line into options and how it resolves the asset folder. Each
 * parse takes the arguments without the program name, fills an Options and an error text passed by
 * reference, and returns whether to run, show help or refuse. The folder test works on the real
 * path of the test program and changes the process's working directory while it runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/app/App.h"

namespace {

struct Case {
    const char* what;
    std::vector<std::string> args;
    App::Parsed parsed;
    // Empty unless a row sets it, so the run and help rows also require that parse reports no
    // error.
    std::string error = {};
};

// What main prints and returns follows from these: --help the usage on stdout and 0, a
// bad command line the error on stderr and 2.
TEST(AppCommandLine, HelpAndEveryWayToGetItWrong) {
    const std::string usage = App::kUsage;
    const Case cases[] = {
        {"nothing", {}, App::Parsed::kRun},
        {"help", {"--help"}, App::Parsed::kHelp},
        {"short help", {"-h"}, App::Parsed::kHelp},
        {"help after other options", {"--frames", "3", "--help"}, App::Parsed::kHelp},
        {"unknown option", {"--no-such-option"}, App::Parsed::kBad, "unknown option --no-such-option\n" + usage},
        {"no value", {"--headless", "--scene"}, App::Parsed::kBad, "--scene needs a value\n"},
        {"no number", {"--frames"}, App::Parsed::kBad, "--frames needs a value\n"},
        {"not a number", {"--level", "two"}, App::Parsed::kBad, "--level needs a number\n"},
        {"too many frames a second", {"--fps", "1001"}, App::Parsed::kBad, "--fps needs a number from 1 to 1000\n"},
        {"no frames a second", {"--fps", "0"}, App::Parsed::kBad, "--fps needs a number from 1 to 1000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each row, so no option or error text carries over from the row before.
        App::Options options;
        std::string error;
        EXPECT_EQ(App::parse(c.args, options, error), c.parsed);
        EXPECT_EQ(error, c.error);
    }
}

TEST(AppCommandLine, OptionsLandInTheirFieldsAndTheRestKeepTheirDefaults) {
    App::Options options;
    // Set before parsing: without an option for it, the caller's value must survive.
    options.assets = "/default/assets";
    std::string error;
    ASSERT_EQ(App::parse({"--headless", "--level", "12", "--autoplay", "--keys", "--seconds", "2.5", "--fps", "30",
                          "--shots", "/tmp/shots", "--gold", "40", "--stats"},
                         options, error),
              App::Parsed::kRun);
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.level, 12);
    EXPECT_TRUE(options.autoplay && options.keys && options.stats);
    EXPECT_DOUBLE_EQ(options.seconds, 2.5);
    EXPECT_EQ(options.fps, 30);
    EXPECT_EQ(options.shots, "/tmp/shots");
    EXPECT_EQ(options.gold, 40);
    EXPECT_EQ(options.assets, "/default/assets");
    // -1 is what frames and seed hold when their options are absent.
    EXPECT_EQ(options.frames, -1);
    EXPECT_EQ(options.seed, -1);
    EXPECT_TRUE(options.scene.empty() && options.script.empty());
}

// An installed game's folder is relative to the program, wherever it is started from.
TEST(AppAssetFolder, RelativeFromTheProgramsFolderAbsoluteAsItIs) {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path started = std::filesystem::current_path();
    // From the root, a path resolved against the working directory could not pass for one resolved
    // against the program's folder.
    std::filesystem::current_path("/");
    EXPECT_EQ(App::assetFolder("/usr/share/games/fizzmarrow"), "/usr/share/games/fizzmarrow");
    // For a program at /a/bin/test the result is /a/share/games/fizzmarrow, with the ".." already
    // folded away, since the texts are compared.
    EXPECT_EQ(App::assetFolder("../share/games/fizzmarrow"),
              (program.parent_path().parent_path() / "share/games/fizzmarrow").string());
    // The working directory belongs to the whole process, so later tests would inherit the root.
    std::filesystem::current_path(started);
}

}  // namespace
