/*
 * Answers questions about the application from the global Settings and the environment, and hands
 * addresses to an opener. The folder getters prefer a path set by the caller, then environment
 * variables, then a place under the home folder, and create the folder on each call. The language
 * name is the locale code looked up in ICU. openUrl goes through a replaceable function that
 * starts out as desktopOpen.
 */
#include "platform/core/Application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"

extern char** environ;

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

bool desktopOpen(const std::string& url) {
    // A short-lived shell puts the opener in the background and exits at once; the
    // address is its positional argument, never part of the command text.
    pid_t pid = 0;
    std::string sh = "sh", dashC = "-c", script = "xdg-open \"$1\" >/dev/null 2>&1 &", name = "open-url";
    // The spawn call wants writable char pointers, hence the named strings. After the script, name
    // becomes $0 and the address $1.
    char* argv[] = {sh.data(), dashC.data(), script.data(), name.data(), const_cast<char*>(url.c_str()), nullptr};
    if (posix_spawnp(&pid, "sh", nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    // Reaps the shell, so no zombie stays behind. Its status tells that the shell ran, not that a
    // browser opened.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

Application::Application() : opener_(desktopOpen) {}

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

std::string Application::systemLanguage() const {
    std::string code = systemLocale();
    if (code.empty()) return "Unknown";
    icu::Locale locale(code.c_str());
    icu::UnicodeString display;
    locale.getDisplayLanguage(icu::Locale::getEnglish(), display);
    std::string out;
    display.toUTF8String(out);
    // ICU gives back the bare code for a language it has no name for.
    if (out.empty() || out == locale.getLanguage()) return "Unknown";
    return out;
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
