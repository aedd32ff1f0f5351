/*
 * Turns a string with simple tags into one texture and draws that texture each frame. The string
 * is parsed into runs of one look, the runs are broken into lines of measured pieces, and the
 * pieces are rendered with SDL_ttf onto a surface that becomes the texture. Drawing compares a key
 * of whatever shapes the pixels with the last one and rebuilds only on a difference; opacity and
 * state tint are applied at draw time. The measuring methods share the same parsing or measuring
 * steps but leave the texture alone.
 */
#include "platform/ui/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/DrawList.h"

namespace engine {

namespace {

struct Run {
    std::string text;
    unsigned style = 0;
    Color color;
    float size = 0;
};

// Reads six digits as red, green, blue, or eight with alpha last; the leading # is optional. For
// "#ff800080" the colour is ff8000 and the alpha 128 / 255, about 0.5. On failure out is left as
// it was.
bool parseHex(const std::string& s, Color& out) {
    std::string h = s;
    if (!h.empty() && h[0] == '#') h = h.substr(1);
    if (h.size() != 6 && h.size() != 8) return false;
    unsigned v = 0;
    for (char c : h) {
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v |= static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v |= static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
    }
    if (h.size() == 6)
        out = Color::hex(v);
    else
        out = Color::hex(v >> 8, static_cast<float>(v & 0xff) / 255.0f);
    return true;
}

// Splits tagged text into runs. Bold and italic are counted, so nested tags need as many closings,
// while colours and sizes are stacks whose bottom entry is the text's own and is not popped.
// "a<b>c</b>" gives "a" plain, then "c" bold. An unknown tag, a bad value or a < with no > after
// it stays in the text as typed.
std::vector<Run> parse(const std::string& text, bool rich, unsigned style, Color color, float size) {
    std::vector<Run> runs;
    if (!rich) {
        runs.push_back({text, style, color, size});
        return runs;
    }
    int bold = 0, italic = 0;
    std::vector<Color> colors{color};
    std::vector<float> sizes{size};
    std::string cur;
    // Has to run before a tag changes the state, because the collected characters belong to the
    // look that held until then. Adjacent tags leave nothing collected and add no empty run.
    auto flush = [&] {
        if (cur.empty()) return;
        unsigned st = style | (bold > 0 ? kFontBold : 0u) | (italic > 0 ? kFontItalic : 0u);
        runs.push_back({cur, st, colors.back(), sizes.back()});
        cur.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const std::size_t end = text.find('>', i);
            if (end != std::string::npos) {
                const std::string tag = text.substr(i + 1, end - i - 1);
                bool known = true;
                Color c;
                if (tag == "b")
                    flush(), ++bold;
                else if (tag == "/b")
                    flush(), bold = std::max(0, bold - 1);
                else if (tag == "i")
                    flush(), ++italic;
                else if (tag == "/i")
                    flush(), italic = std::max(0, italic - 1);
                else if (tag.rfind("color=", 0) == 0 && parseHex(tag.substr(6), c))
                    flush(), colors.push_back(c);
                else if (tag == "/color")
                    flush(), colors.size() > 1 ? colors.pop_back() : void();
                else if (tag.rfind("size=", 0) == 0 && std::atof(tag.c_str() + 5) > 0)
                    flush(), sizes.push_back(static_cast<float>(std::atof(tag.c_str() + 5)));
                else if (tag == "/size")
                    flush(), sizes.size() > 1 ? sizes.pop_back() : void();
                else
                    known = false;
                if (known) {
                    i = end;
                    continue;
                }
            }
        }
        cur += text[i];
    }
    flush();
    return runs;
}

// Text in one font and colour on one line; x and w are pixels at the layout's scale, x counted
// from the line's left edge.
struct Piece {
    std::string text;
    TTF_Font* font;
    Color color;
    float x = 0, w = 0;
};
struct Line {
    std::vector<Piece> pieces;
    float width = 0, ascent = 0, height = 0;
};

struct Layout {
    std::vector<Line> lines;
    float width = 0, height = 0;
};

float measure(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    if (!s.empty()) TTF_SizeUTF8(f, s.c_str(), &w, &h);
    return static_cast<float>(w);
}

// Breaks the runs into lines greedily, token by token. A maxWidth of 0 turns wrapping off, leaving
// only the typed newlines.
Layout layout(const std::vector<Run>& runs, const std::string& family, float scale, float maxWidth, float spacing,
              float baseSize, unsigned baseStyle) {
    Layout out;
    // The base font gives a line without pieces its height, so an empty line still takes room.
    // Without this font the layout stays empty, with zero size.
    TTF_Font* base = Fonts::get(family, baseStyle, static_cast<int>(std::lround(baseSize * scale)));
    if (!base) return out;
    out.lines.emplace_back();
    auto newLine = [&] { out.lines.emplace_back(); };
    for (const Run& r : runs) {
        TTF_Font* f = Fonts::get(family, r.style, static_cast<int>(std::lround(r.size * scale)));
        if (!f) continue;
        std::size_t i = 0;
        while (i < r.text.size()) {
            if (r.text[i] == '\n') {
                newLine();
                ++i;
                continue;
            }
            // A token: a run of blanks or a word.
            const bool blank = r.text[i] == ' ';
            std::size_t j = i;
            while (j < r.text.size() && r.text[j] != '\n' && ((r.text[j] == ' ') == blank)) ++j;
            std::string tok = r.text.substr(i, j - i);
            i = j;
            Line* line = &out.lines.back();
            float w = measure(f, tok);
            // At a width of 100, a word of 60, a blank of 10 and a word of 50 make 120, so the
            // second word moves down and the first line shrinks back to 60. A line with no pieces
            // takes the word however wide it is, or an overlong word would leave an empty line
            // above it.
            if (!blank && maxWidth > 0 && line->width + w > maxWidth && !line->pieces.empty()) {
                // Blanks at the end of a broken line take no room.
                while (!line->pieces.empty() && line->pieces.back().text.find_first_not_of(' ') == std::string::npos) {
                    line->width -= line->pieces.back().w;
                    line->pieces.pop_back();
                }
                newLine();
                line = &out.lines.back();
            }
            // Blanks are dropped at the start of any line but the first when wrapping is on, after
            // a typed newline too. Without wrapping they stay as indentation.
            if (blank && line->pieces.empty() && out.lines.size() > 1 && maxWidth > 0) continue;
            // Join with the previous piece of the same look so kerning stays intact.
            if (!line->pieces.empty() && line->pieces.back().font == f && line->pieces.back().color == r.color) {
                Piece& p = line->pieces.back();
                p.text += tok;
                // The joined text is measured afresh, since kerning can make it differ from the
                // sum of its parts; the old width comes off the line before the new one goes on.
                line->width -= p.w;
                p.w = measure(f, p.text);
                line->width += p.w;
            } else {
                line->pieces.push_back({tok, f, r.color, line->width, w});
                line->width += w;
            }
        }
    }
    float y = 0;
    for (Line& l : out.lines) {
        // The largest ascent and line skip on the line win, so mixed sizes share a baseline and a
        // big word pushes the following lines down. The base font is the lower limit for both.
        float asc = static_cast<float>(TTF_FontAscent(base)), h = static_cast<float>(TTF_FontLineSkip(base));
        for (const Piece& p : l.pieces) {
            asc = std::max(asc, static_cast<float>(TTF_FontAscent(p.font)));
            h = std::max(h, static_cast<float>(TTF_FontLineSkip(p.font)));
        }
        l.ascent = asc;
        l.height = h * spacing;
        y += l.height;
        out.width = std::max(out.width, l.width);
    }
    out.height = y;
    return out;
}

// A text shrinks to fit its box down to this share of its size, no further.
constexpr float kSmallestFit = 0.3f;

Uint8 channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The first piece is copied with its colour and alpha unchanged onto the cleared surface. Later
// ones blend, so the transparent parts of their boxes do not erase neighbours or the outline
// beneath.
void blit(SDL_Surface* glyphs, SDL_Surface* target, int x, int y, bool first) {
    SDL_SetSurfaceBlendMode(glyphs, first ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_Rect d{x, y, glyphs->w, glyphs->h};
    SDL_BlitSurface(glyphs, nullptr, target, &d);
}

}  // namespace

Text::Text() { raycastTarget_ = false; }

Text::Text(std::string text, float fontSize) : text_(std::move(text)), fontSize_(fontSize) { raycastTarget_ = false; }

Text::~Text() = default;

// Recognised tags are gone from the result, while unknown ones remain, just as they do on screen.
std::string Text::plainText() const {
    std::string s;
    for (const Run& r : parse(text_, rich_, style_, color_, fontSize_)) s += r.text;
    return s;
}

// Measured at scale 1, so the result is in the units of the font size, without the outline's
// padding. The width matters only when wrapping is on, and a width of 0 means no wrapping.
Vec2 Text::preferredSize(float width) const {
    auto runs = parse(text_, rich_, style_, color_, fontSize_);
    Layout l = layout(runs, font_, 1.0f, wrap_ ? width : 0.0f, lineSpacing_, fontSize_, style_);
    return {l.width, l.height};
}

// Measures the string as a single line in the base style: tags and newlines are not interpreted.
// The result is in pixels at pixelScale.
float Text::lineWidth(const std::string& plain, float pixelScale) const {
    if (plain.empty()) return 0.0f;
    TTF_Font* f = Fonts::get(font_, style_, static_cast<int>(std::lround(fontSize_ * pixelScale)));
    if (!f) return 0.0f;
    return measure(f, plain);
}

// Drops the old texture first, so every early return below leaves none and draw shows nothing.
void Text::rebuild(SDL_Renderer* renderer, int pixelWidth, int pixelHeight, float fullScale) {
    texture_.reset();
    texW_ = texH_ = 0;
    // The text's own alpha is replaced by 1 because draw applies the real one to the finished
    // texture; fading a label therefore needs no rebuild.
    auto runs = parse(text_, rich_, style_, {color_.r, color_.g, color_.b, 1.0f}, fontSize_);
    const float maxWidth = wrap_ ? static_cast<float>(pixelWidth) : 0.0f;
    float scale = fullScale;
    Layout l = layout(runs, font_, scale, maxWidth, lineSpacing_, fontSize_, style_);
    // A word wider than the box stands alone on a line that is too wide; a text
    // taller than the box spills over it. Either way: smaller, in steps.
    auto fits = [&](const Layout& candidate) {
        return candidate.width <= static_cast<float>(pixelWidth) + 1.0f &&
               candidate.height <= static_cast<float>(pixelHeight) + 1.0f;
    };
    // The height's ratio goes through a square root because a smaller font lowers the lines and
    // also fits more words on each. A text 400 high in a box of 100 asks for 0.5, not 0.25.
    const float smallest = fullScale * kSmallestFit;
    for (int tries = 0; shrink_ && pixelWidth > 0 && pixelHeight > 0 && !fits(l) && scale > smallest && tries < 12;
         ++tries) {
        // Straight to the size the overflow asks for, then on in small steps, since a
        // smaller font wraps differently.
        const float need = std::min(static_cast<float>(pixelWidth) / std::max(l.width, 1.0f),
                                    std::sqrt(static_cast<float>(pixelHeight) / std::max(l.height, 1.0f)));
        // The cap of 0.95 makes each try at least 5 percent smaller until the floor is reached, so
        // the loop cannot stall on a need near or above 1. After the last try the text is used
        // even if it still overflows.
        scale = std::max(smallest, scale * std::min(need, 0.95f));
        l = layout(runs, font_, scale, maxWidth, lineSpacing_, fontSize_, style_);
    }
    if (l.width <= 0 || l.height <= 0) return;
    // The outline scales with the font after shrinking. The surface grows by pad on all four sides
    // to hold it.
    const int pad = static_cast<int>(std::ceil(outline_ * scale));
    const int w = std::max(static_cast<int>(std::ceil(l.width)), 1) + pad * 2;
    const int h = static_cast<int>(std::ceil(l.height)) + pad * 2;
    const int ox = pad, oy = pad;
    SurfaceHandle target(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!target) return;
    SDL_FillRect(target.get(), nullptr, 0);
    const int align = static_cast<int>(alignment_) % 3;
    const bool often = ++rebuilds_ >= kOftenRebuilt;
    bool first = true;
    // The outline (layer 1), then the glyphs themselves (layer 2).
    for (int layer = 1; layer < 3; ++layer) {
        // The outline of the whole text is finished before any glyph is drawn; otherwise the
        // outline of one piece could cover the letters of the piece before it.
        if (layer == 1 && pad == 0) continue;
        float y = 0;
        for (const Line& line : l.lines) {
            const float lineX = align == 0 ? 0 : (align == 1 ? (l.width - line.width) * 0.5f : l.width - line.width);
            for (const Piece& p : line.pieces) {
                if (p.text.find_first_not_of(' ') == std::string::npos) continue;
                const Color c = layer == 1 ? outlineColor_ : p.color;
                // Glyphs are rendered opaque, since the text's alpha comes in at draw time; the
                // outline keeps an alpha of its own.
                SDL_Color col{channel(c.r), channel(c.g), channel(c.b), channel(layer == 2 ? 1.0f : c.a)};
                // A text that keeps changing (a score counting up) draws its outline
                // with a font of its own; any other sets the outline on the shared
                // font for the while (which costs that font its drawn glyphs).
                TTF_Font* font = layer == 1 && often ? Fonts::outlined(p.font, pad) : p.font;
                const bool borrowed = layer == 1 && font == p.font;
                if (borrowed) TTF_SetFontOutline(font, pad);
                SurfaceHandle g(TTF_RenderUTF8_Blended(font, p.text.c_str(), col));
                // Reset before the result is checked, so a failed render does not leave the shared
                // font outlined for its next user.
                if (borrowed) TTF_SetFontOutline(font, 0);
                if (!g) continue;
                // An outlined rendering is larger by pad on each side, so it starts that much
                // earlier to sit around its glyphs. With a pad of 2 and a piece at 10, the glyphs
                // go to 12 and the outline to 10.
                const int gx = ox + static_cast<int>(std::lround(lineX + p.x)) - (layer == 1 ? pad : 0);
                // Lowers a smaller font onto the common baseline: with a line ascent of 30 and a
                // font ascent of 20, the piece starts 10 pixels below the line's top.
                const int gy = oy + static_cast<int>(std::lround(y + line.ascent - TTF_FontAscent(p.font))) -
                               (layer == 1 ? pad : 0);
                blit(g.get(), target.get(), gx, gy, first);
                first = false;
            }
            y += line.height;
        }
    }
    texture_ = TextureHandle::fromSurface(renderer, target.get());
    texW_ = w;
    texH_ = h;
}

void Text::draw(const UiDrawContext& ctx, RectF rect) {
    if (text_.empty()) {
        // A label emptied for good (a countdown done) holds no picture of what it said.
        texture_.reset();
        drawn_ = false;
        texW_ = texH_ = 0;
        return;
    }
    const float scale = ctx.pixelScale;
    const int pixelWidth = static_cast<int>(std::lround(rect.w));
    const int pixelHeight = static_cast<int>(std::lround(rect.h));
    // Sizes and colours count as the same below what the picture can show.
    auto milli = [](float v) { return std::lround(v * 1000.0f); };
    // Whatever changes the rendered pixels has to be in this key or in the comparisons below, or a
    // stale picture stays up. The height counts only when shrinking, as it has no other effect on
    // the raster, and the text's alpha is left out because it is applied when drawing.
    const RasterKey key{
        style_,
        std::lround(fontSize_ * scale * 4),
        milli(lineSpacing_),
        pixelWidth,
        shrink_ ? pixelHeight : -1,
        {milli(color_.r), milli(color_.g), milli(color_.b)},
        std::lround(outline_ * 100.0f),
        {milli(outlineColor_.r), milli(outlineColor_.g), milli(outlineColor_.b), milli(outlineColor_.a)},
        rich_,
        static_cast<int>(alignment_),
        Display::serialOf(ctx.renderer)};
    if (!drawn_ || !(key == drawnKey_) || text_ != drawnText_ || font_ != drawnFont_ ||
        (texture_ && !texture_.liveOn(ctx.renderer))) {
        // Marked as drawn before the rebuild, so a text that yields no texture is not tried again
        // every frame, only when something compared above changes.
        drawn_ = true;
        drawnKey_ = key;
        drawnText_ = text_;
        drawnFont_ = font_;
        rebuild(ctx.renderer, pixelWidth, pixelHeight, scale);
    }
    if (!texture_) return;
    // The alignment counts across, then down: 5 gives column 2 and row 1, which is right and
    // middle.
    const int align = static_cast<int>(alignment_);
    const int col = align % 3, row = align / 3;
    const float w = static_cast<float>(texW_), h = static_cast<float>(texH_);
    // Centring uses the texture's size, outline padding included. A texture wider than the box
    // makes the offset negative and spills equally on both sides.
    const float x = col == 0 ? rect.x : (col == 1 ? rect.x + (rect.w - w) * 0.5f : rect.x + rect.w - w);
    const float y = row == 0 ? rect.y : (row == 1 ? rect.y + (rect.h - h) * 0.5f : rect.y + rect.h - h);
    const Color st = stateTint_;
    // Whole pixel positions at the texture's own size avoid resampling, which would blur the
    // glyphs.
    const SDL_FRect d{std::round(x), std::round(y), w, h};
    // The tint multiplies the baked colours, and the three alphas multiply together: 0.5 for the
    // text, 1 for the state and 0.5 from the context give 0.25, or 64 of 255.
    Draw::copy(ctx.renderer, texture_.get(), nullptr, d,
               {channel(st.r), channel(st.g), channel(st.b), channel(color_.a * st.a * ctx.alpha)});
}

}  // namespace engine
