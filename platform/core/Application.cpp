#include "platform/core/Application.h"

#include <cstdlib>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"

namespace engine {

namespace {
// A variable that is set but empty counts as unset.
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string homeFolder() { return envOr("HOME", "/tmp"); }

std::string ensured(const std::string& path) {
    std::error_code ec;
    // With an error code a failure does not throw; the path is returned all the same, and the
    // caller meets the problem on using it.
    std::filesystem::create_directories(path, ec);
    return path;
}

}  // namespace

std::string Application::productName() const { return Settings::global().get(setting::kProductName); }
std::string Application::version() const { return Settings::global().get(setting::kVersion); }
std::string Application::engineVersion() { return "Fizzmarrow engine 1.0"; }
std::string Application::packageId() const { return Settings::global().get(setting::kPackageId); }

std::string Application::systemLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string v = envOr(name, "");
        if (v.empty()) continue;
        // "es_ES.UTF-8" becomes "es_ES"; a modifier such as "@euro" goes too.
        auto cut = v.find_first_of(".@");
        if (cut != std::string::npos) v = v.substr(0, cut);
        if (v == "C" || v == "POSIX") return "";
        return v;
    }
    return "";
}

std::string Application::persistentDataPath() const {
    if (!dataPath_.empty()) return ensured(dataPath_);
    std::string base = envOr("FIZZMARROW_DATA", "");
    if (base.empty()) base = envOr("XDG_DATA_HOME", homeFolder() + "/.local/share") + "/fizzmarrow";
    return ensured(base);
}

std::string Application::temporaryCachePath() const {
    if (!cachePath_.empty()) return ensured(cachePath_);
    return ensured(envOr("XDG_CACHE_HOME", homeFolder() + "/.cache") + "/fizzmarrow");
}

bool Application::openUrl(const std::string& url) {
    Log::info("Opening " + url);
    // Calling an empty std::function would throw, so without an opener the answer is false.
    return opener_ ? opener_(url) : false;
}

}  // namespace engine
