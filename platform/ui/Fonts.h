// The DejaVu fonts on SDL2_ttf, opened once per file and pixel size.
#pragma once

#include <string>

typedef struct _TTF_Font TTF_Font;

namespace engine {

enum FontStyle : unsigned { kFontNormal = 0, kFontBold = 1, kFontItalic = 2 };

class Fonts {
  public:
    // "DejaVuSans" (default), "DejaVuSerif", "DejaVuSansMono", "DejaVuSansCondensed".
    // Bold and italic pick the family's bold and oblique files, or SDL_ttf's
    // synthetic style where the file is missing. Nullptr when no font can be opened.
    static TTF_Font* get(const std::string& family, unsigned style, int pixelSize);
    // The same face as font (one that get gave), drawn with an outline of outline
    // pixels: a font of its own, since changing a font's outline empties its cache
    // of drawn glyphs, so a text that changes often (a score counting up) would draw
    // every glyph anew twice per change. Only the last few asked for stay open (a
    // font holds its shaping tables); the one given stays usable until the next
    // call. Font itself when outline is 0 or on failure.
    static TTF_Font* outlined(TTF_Font* font, int outline);
    // Folders searched in order: the assets' fonts folder first (phones carry their
    // own), then the system's DejaVu folder.
    static void addFolder(const std::string& folder);
    // Closes every font (the engine layer calls it when the display closes).
    static void closeAll();
};

}  // namespace engine
