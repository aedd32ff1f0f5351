// A UI text label: font family, size (canvas units), colour, alignment in its
// rectangle, line breaks (at "\n", and at word ends when wrapping), and bold and
// italic flags. A rich label (RichText) also reads inline tags: <b>..</b>,
// <i>..</i>, <color=#rrggbb[aa]>..</color> and <size=N>..</size>. Drawn text is
// kept as a texture until something about it changes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/core/Changes.h"
#include "platform/render/SdlHandles.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Graphic.h"

struct SDL_Texture;

namespace engine {

enum class TextAnchor {
    kUpperLeft,
    kUpperCenter,
    kUpperRight,
    kMiddleLeft,
    kMiddleCenter,
    kMiddleRight,
    kLowerLeft,
    kLowerCenter,
    kLowerRight
};

class Text : public Graphic {
  public:
    Text();
    explicit Text(std::string text, float fontSize = 32.0f);
    ~Text() override;

    const std::string& text() const { return text_; }
    void setText(std::string t) { Changes::set(text_, std::move(t)); }
    const std::string& font() const { return font_; }
    void setFont(std::string family) { Changes::set(font_, std::move(family)); }
    float fontSize() const { return fontSize_; }
    void setFontSize(float s) { Changes::set(fontSize_, s); }
    unsigned fontStyle() const { return style_; }
    void setFontStyle(unsigned s) { Changes::set(style_, s); }
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor a) { Changes::set(alignment_, a); }
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float s) { Changes::set(lineSpacing_, s); }
    // Breaks lines at word ends to stay inside the rectangle's width.
    bool wrap() const { return wrap_; }
    void setWrap(bool w) { Changes::set(wrap_, w); }
    // Shrinks the text (down to 30 % of its size) when it would not fit its rectangle,
    // so a longer translation never spills out of its box or breaks inside a word.
    bool shrinkToFit() const { return shrink_; }
    void setShrinkToFit(bool s) { Changes::set(shrink_, s); }
    bool richText() const { return rich_; }
    void setRichText(bool r) { Changes::set(rich_, r); }
    // A dark outline around the glyphs, in canvas units (0: none); keeps labels
    // readable over busy art.
    float outline() const { return outline_; }
    void setOutline(float width, Color color = Color::hex(0x3a1450)) {
        Changes::set(outline_, width), Changes::set(outlineColor_, color);
    }

    // The text without rich tags.
    std::string plainText() const;
    // The size of the picture the text was last drawn from (0 while it holds none).
    int rasterWidth() const { return texW_; }
    int rasterHeight() const { return texH_; }
    // The size the text takes in canvas units for a given width (0: no wrapping).
    Vec2 preferredSize(float width = 0) const;
    // The width of one line of plain text in this label's font, size and style, in
    // window pixels at pixelScale (1: canvas units), as draw() would lay it out.
    float lineWidth(const std::string& plain, float pixelScale = 1.0f) const;

    void draw(const UiDrawContext& context, RectF rect) override;

  private:
    void rebuild(SDL_Renderer* renderer, int pixelWidth, int pixelHeight, float pixelScale);
    std::string text_;
    std::string font_ = "DejaVuSans";
    float fontSize_ = 32.0f;
    unsigned style_ = kFontNormal;
    TextAnchor alignment_ = TextAnchor::kUpperLeft;
    float lineSpacing_ = 1.0f;
    bool wrap_ = true;
    bool rich_ = false;
    bool shrink_ = true;
    float outline_ = 0.0f;
    Color outlineColor_ = Color::black();

    // What the texture was drawn from, the renderer's serial included: when any of it
    // changes, the text is drawn again. Compared field by field each frame, as a label
    // that stays the same (nearly all of them) should cost next to nothing to draw.
    struct RasterKey {
        unsigned style = 0;
        long size = 0;
        long lineSpacing = 0;
        int width = 0;
        int height = 0;
        std::array<long, 3> color{};
        long outline = 0;
        std::array<long, 4> outlineColor{};
        bool rich = false;
        int alignment = 0;
        std::uint64_t renderer = 0;
        bool operator==(const RasterKey&) const = default;
    };
    TextureHandle texture_;
    bool drawn_ = false;
    RasterKey drawnKey_;
    std::string drawnText_;
    std::string drawnFont_;
    int texW_ = 0, texH_ = 0;
    // How often the texture was made: from kOftenRebuilt on, the text counts as one
    // that keeps changing.
    int rebuilds_ = 0;
    static constexpr int kOftenRebuilt = 3;
};

// The rich-text label kind: a Text that reads inline tags.
class RichText : public Text {
  public:
    RichText() { setRichText(true); }
    explicit RichText(std::string text, float fontSize = 32.0f) : Text(std::move(text), fontSize) { setRichText(true); }
};

}  // namespace engine
