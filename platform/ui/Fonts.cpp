#include "platform/ui/Fonts.h"

#include <SDL_ttf.h>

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
    bool warned = false;
};
// Never destroyed, so closing the fonts is safe at any point of the program's end.
State& state() {
    static State* s = new State;
    return *s;
}

std::string findFile(const std::string& name) {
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
    if (pixelSize < 1) pixelSize = 1;
    const std::string family = familyIn.empty() ? "DejaVuSans" : familyIn;
    auto key = std::make_tuple(family, style, pixelSize);
    auto& open = state().open;
    if (auto it = open.find(key); it != open.end()) return it->second;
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
    if (file.empty() && !suffix.empty()) {
        file = findFile(family);
        if (style & kFontBold) synthetic |= TTF_STYLE_BOLD;
        if (style & kFontItalic) synthetic |= TTF_STYLE_ITALIC;
    }
    if (file.empty()) file = findFile("DejaVuSans");
    TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) {
        if (!state().warned) Log::error("no font " + family + " for the UI text");
        state().warned = true;
        return nullptr;
    }
    TTF_SetFontStyle(font, synthetic);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    open[key] = font;
    return font;
}

void Fonts::closeAll() {
    for (auto& [k, f] : state().open) TTF_CloseFont(f);
    state().open.clear();
    if (TTF_WasInit()) TTF_Quit();
}

}  // namespace engine
