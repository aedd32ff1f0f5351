// What the application asks of the browser: a new tab for an address and the
// browser's own names of languages (Intl), in place of the desktop's opener and ICU.
#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "platform/core/Application.h"

namespace {
// clang-format off
EM_JS(int, fz_open_tab, (const char* url), {
    // noopener: the new tab gets no handle on the game's page. With it the browser
    // gives back no window, so a blocked pop-up cannot be told from an opened one.
    window.open(UTF8ToString(url), "_blank", "noopener");
    return 1;
});

EM_JS(char*, fz_language_name, (const char* code), {
    try {
        var tag = UTF8ToString(code).replace(/_/g, "-");
        var name = new Intl.DisplayNames(["en"], {type: "language"}).of(new Intl.Locale(tag).language);
        return fzNewString(name || "");
    } catch (e) {
        return fzNewString("");
    }
});
// clang-format on

bool browserOpen(const std::string& url) { return fz_open_tab(url.c_str()) == 1; }
}  // namespace

namespace engine {

Application::Application() : opener_(browserOpen) {}

std::string Application::systemLanguage() const {
    const std::string code = systemLocale();
    if (code.empty()) return "Unknown";
    const std::unique_ptr<char, decltype(&std::free)> name(fz_language_name(code.c_str()), &std::free);
    std::string out = name ? name.get() : "";
    // The browser gives the code back for a language it has no name for.
    if (out.empty() || out == code.substr(0, code.find('_'))) return "Unknown";
    return out;
}

}  // namespace engine
