#include "platform/ui/Fonts.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <tuple>
#include <vector>

#include "platform/core/Log.h"

namespace engine {

namespace {
struct State {
    std::vector<std::string> folders{"/usr/share/fonts/truetype/dejavu"};
    std::map<std::tuple<std::string, unsigned, int>, TTF_Font*> open;
    // How each font was opened, and its outlined fellows.
    struct Opened {
        std::string file;
        int pixelSize = 0;
        int synthetic = 0;
    };
    std::map<TTF_Font*, Opened> how;
    struct Fellow {
        TTF_Font* font = nullptr;
        std::uint64_t lastUse = 0;
    };
    std::map<std::pair<TTF_Font*, int>, Fellow> outlined;
    std::uint64_t uses = 0;
    bool warned = false;
};
// Outlined fonts kept open at most. A board shows three texts that keep changing, each
// at a size of its own (the clock, the score, the goal counters): with fewer kept, each
// change of one closes the font of another, whose next change opens it again and draws
// every glyph anew (0.6 ms a change, a spike in the frames of a collection level).
constexpr std::size_t kOutlinedKept = 4;
// Never destroyed, so closing the fonts is safe at any point of the program's end.
State& state() {
    static State* s = new State;
    return *s;
}

std::string findFile(const std::string& name) {
    // Backwards, so the folder added last wins and the built-in one is the last resort. The error
    // code keeps an unreadable folder from throwing.
    for (auto it = state().folders.rbegin(); it != state().folders.rend(); ++it) {
        std::filesystem::path p = std::filesystem::path(*it) / (name + ".ttf");
        std::error_code ec;
        if (std::filesystem::exists(p, ec)) return p.string();
    }
    return {};
}
}  // namespace

void Fonts::addFolder(const std::string& folder) { state().folders.push_back(folder); }

TTF_Font* Fonts::get(const std::string& familyIn, unsigned style, int pixelSize) {
    // Clamped before the key is built, so sizes 0 and -3 share the entry of size 1.
    if (pixelSize < 1) pixelSize = 1;
    const std::string family = familyIn.empty() ? "DejaVuSans" : familyIn;
    auto key = std::make_tuple(family, style, pixelSize);
    auto& open = state().open;
    if (auto it = open.find(key); it != open.end()) return it->second;
    // Started at the first font that is not cached; after closeAll has shut the library down, the
    // next call starts it again.
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    const bool serif = family.find("Serif") != std::string::npos;
    std::string suffix;
    if ((style & kFontBold) && (style & kFontItalic)) {
        suffix = serif ? "-BoldItalic" : "-BoldOblique";
    } else if (style & kFontBold) {
        suffix = "-Bold";
    } else if (style & kFontItalic) {
        suffix = serif ? "-Italic" : "-Oblique";
    }
    int synthetic = TTF_STYLE_NORMAL;
    std::string file = findFile(family + suffix);
    // Only a missing styled file brings in the synthetic style: bold without a "-Bold" file opens
    // the plain file and has SDL_ttf thicken it. The style survives the fall back to DejaVuSans
    // below.
    if (file.empty() && !suffix.empty()) {
        file = findFile(family);
        if (style & kFontBold) synthetic |= TTF_STYLE_BOLD;
        if (style & kFontItalic) synthetic |= TTF_STYLE_ITALIC;
    }
    if (file.empty()) file = findFile("DejaVuSans");
    TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize);
    // A failure is not cached, so each later call tries again, but only the first one is logged.
    if (!font) {
        if (!state().warned) Log::error("no font " + family + " for the UI text");
        state().warned = true;
        return nullptr;
    }
    TTF_SetFontStyle(font, synthetic);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    open[key] = font;
    state().how[font] = {file, pixelSize, synthetic};
    return font;
}

TTF_Font* Fonts::outlined(TTF_Font* font, int outline) {
    if (!font || outline <= 0) return font;
    auto& fellows = state().outlined;
    const std::uint64_t use = ++state().uses;
    if (auto it = fellows.find({font, outline}); it != fellows.end()) {
        it->second.lastUse = use;
        return it->second.font;
    }
    auto how = state().how.find(font);
    // A font that get did not open has no known file, so it comes back without an outline.
    if (how == state().how.end()) return font;
    // Makes room before opening. With two kept, last used at 5 and 7, a third closes the one used
    // at 5, and pointers to it are dead from then on.
    if (fellows.size() >= kOutlinedKept) {
        auto oldest = std::min_element(fellows.begin(), fellows.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        TTF_CloseFont(oldest->second.font);
        fellows.erase(oldest);
    }
    TTF_Font* f = TTF_OpenFont(how->second.file.c_str(), how->second.pixelSize);
    if (!f) return font;
    TTF_SetFontStyle(f, how->second.synthetic);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    TTF_SetFontOutline(f, outline);
    fellows[{font, outline}] = {f, use};
    return f;
}

void Fonts::closeAll() {
    // Fonts must be closed before TTF_Quit. Every pointer handed out earlier is invalid
    // afterwards.
    for (auto& [k, f] : state().outlined) TTF_CloseFont(f.font);
    for (auto& [k, f] : state().open) TTF_CloseFont(f);
    state().outlined.clear();
    state().how.clear();
    state().open.clear();
    if (TTF_WasInit()) TTF_Quit();
}

}  // namespace engine
