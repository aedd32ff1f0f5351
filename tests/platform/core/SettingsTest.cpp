#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include "BuildSettings.h"  // generated
#include "platform/core/Settings.h"
#include "platform/store/TempFolder.h"
#include "server/Validation.h"

extern char** environ;

using engine::Settings;
namespace setting = engine::setting;

namespace {

// The exit status of cmake running the configure-time check on one name.
int configureCheck(const std::string& name) {
    std::string define = "-DFZ_PRODUCT_NAME=" + name;
    std::string script = std::string(FZ_SOURCE_DIR) + "/cmake/CheckProductName.cmake";
    std::vector<char*> argv{const_cast<char*>("cmake"), define.data(), const_cast<char*>("-P"), script.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", 0, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", 0, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "cmake", &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// A product name changed at run time used to wipe every record at the next start.
TEST(Settings, TheProductNameIsABuildSettingOnly) {
    TempFolder folder;
    const std::string file = folder.file("settings.ini");
    std::ofstream(file) << "PRODUCT_NAME=Other game\nREACHABILITY_URL=http://from-the-file\n";
    setenv("FIZZMARROW_PRODUCT_NAME", "Yet another", 1);
    setenv("FIZZMARROW_BROWSER_OPENER", "from-the-environment", 1);
    Settings s = Settings::load(file);
    unsetenv("FIZZMARROW_PRODUCT_NAME");
    unsetenv("FIZZMARROW_BROWSER_OPENER");
    EXPECT_EQ(s.get(setting::kProductName), Settings::fromBuild().get(setting::kProductName));
    EXPECT_EQ(s.get(setting::kReachabilityUrl), "http://from-the-file");  // the others still change at run time
    EXPECT_EQ(s.get(setting::kBrowserOpener), "from-the-environment");
}

// Every key of the build's table has its default and the environment reaches it, the
// game's (declared in game/) as the engine's, an empty default included.
TEST(Settings, TheKeysOfTheTableHaveTheirDefaultsAndTakeTheEnvironment) {
    const Settings build = Settings::fromBuild();
    EXPECT_EQ(build.get(setting::kHttpConnectTimeout), engine::build::kHttpConnectTimeout);
    EXPECT_EQ(build.get("FALLBACK_KEY"), engine::build::kFallbackKey);
    EXPECT_TRUE(build.has("PLAYER_NAME"));  // empty by default, still known
    setenv("FIZZMARROW_PLAYER_NAME", "Candy fan", 1);
    setenv("FIZZMARROW_HTTP_STALL_TIMEOUT", "7", 1);
    Settings s = Settings::load("");
    unsetenv("FIZZMARROW_PLAYER_NAME");
    unsetenv("FIZZMARROW_HTTP_STALL_TIMEOUT");
    EXPECT_EQ(s.get("PLAYER_NAME"), "Candy fan");
    EXPECT_EQ(s.getNumber(setting::kHttpStallTimeout, 0), 7);
}

// The configure-time check and the service agree on every name, and the build's own
// name is one the service takes.
TEST(Settings, TheConfigureCheckRefusesWhatTheServiceRefuses) {
    EXPECT_TRUE(server::isValidGameName(Settings::fromBuild().get(setting::kProductName)));
    const std::string names[] = {"Fizzmarrow",         "Fizz marrow 2",
                                 "fizz.marrow_x-1",    std::string(64, 'a'),
                                 std::string(65, 'a'), "",
                                 "Fizz/marrow",        "Fizz%20marrow",
                                 "Fizzmarr\xC3\xB6w",  "Fizz;rm",
                                 "Fizz\tmarrow"};
    for (const std::string& name : names) {
        const bool accepted = server::isValidGameName(name);
        EXPECT_EQ(configureCheck(name), accepted ? 0 : 1) << "\"" << name << "\"";
    }
}
