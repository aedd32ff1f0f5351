// What the application asks of the desktop: its opener program and ICU's names of
// languages (ApplicationSystem.web.cpp is the browser's).
#include <spawn.h>
#include <sys/wait.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/core/Application.h"

extern char** environ;

namespace engine {

namespace {
bool desktopOpen(const std::string& url) {
    // A short-lived shell puts the opener in the background and exits at once; the
    // address is its positional argument, never part of the command text.
    pid_t pid = 0;
    std::string sh = "sh", dashC = "-c", script = "xdg-open \"$1\" >/dev/null 2>&1 &", name = "open-url";
    char* argv[] = {sh.data(), dashC.data(), script.data(), name.data(), const_cast<char*>(url.c_str()), nullptr};
    if (posix_spawnp(&pid, "sh", nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

Application::Application() : opener_(desktopOpen) {}

std::string Application::systemLanguage() const {
    std::string code = systemLocale();
    if (code.empty()) return "Unknown";
    icu::Locale locale(code.c_str());
    icu::UnicodeString display;
    locale.getDisplayLanguage(icu::Locale::getEnglish(), display);
    std::string out;
    display.toUTF8String(out);
    if (out.empty() || out == locale.getLanguage()) return "Unknown";
    return out;
}

}  // namespace engine
