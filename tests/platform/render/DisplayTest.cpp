#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/render/Display.h"

using namespace engine;

namespace {

// The GL driver's libraries this process has mapped (the dispatch libraries, the
// drivers, the CPU rasteriser's code generator).
std::set<std::string> glLibrariesMapped() {
    std::set<std::string> found;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.rfind('/');
        if (slash == std::string::npos) continue;
        const std::string file = line.substr(slash + 1);
        for (const char* gl : {"libGL", "libEGL", "libGLX", "libLLVM", "_dri.so", "libgallium"}) {
            if (file.find(gl) != std::string::npos) found.insert(file);
        }
    }
    return found;
}

bool graphicsDevice() {
    std::error_code ec;
    return std::filesystem::exists("/dev/dri", ec) || access("/dev/nvidiactl", F_OK) == 0;
}

}  // namespace

// A window on a machine with no graphics card would get GL drawn by the CPU: the display
// takes the software renderer without loading any GL library first, as those would stay
// mapped for the rest of the run. SDL's offscreen driver offers GL as a desktop does.
TEST(Display, AWindowWithoutAGraphicsCardDrawsInSoftwareWithoutLoadingGl) {
    if (graphicsDevice()) GTEST_SKIP() << "this machine has a graphics device";
    const std::set<std::string> before = glLibrariesMapped();
    {
        Display display({"test", 90, 160, false});
        EXPECT_TRUE(display.software());
        EXPECT_EQ(display.rendererName(), "software");
    }
    std::set<std::string> loaded;
    for (const std::string& lib : glLibrariesMapped()) {
        if (!before.contains(lib)) loaded.insert(lib);
    }
    EXPECT_TRUE(loaded.empty()) << "loaded " << *loaded.begin();
}
