/*
 * Draws a text field's selection, composition line and caret as blended boxes. draw() gets
 * horizontal ranges from the field's marks() in pixels, offsets them by the label's left edge and
 * passes each box to fill(). The caret comes last, so it lies over the other two.
 */
#include "platform/ui/TextFieldCaret.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/render/DrawList.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"

namespace engine {

namespace {

// Clamping first keeps the cast within a byte; the added half rounds to nearest, so 0.5 gives 128.
Uint8 channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void fill(SDL_Renderer* r, Color c, float alpha, float x, float y, float w, float h) {
    const SDL_FRect box{x, y, w, h};
    Draw::fill(r, &box, 1, {channel(c.r), channel(c.g), channel(c.b), channel(c.a * alpha)}, SDL_BLENDMODE_BLEND);
}

}  // namespace

void TextFieldCaret::draw(const UiDrawContext& ctx, RectF rect) {
    if (!field_ || !field_->isFocused() || !field_->textLabel()) return;
    const Text& label = *field_->textLabel();
    const float scale = ctx.pixelScale;
    const TextField::Marks m = field_->marks(scale);
    // The label's glyphs sit centred on the rectangle's middle, one line high.
    const float lineHeight = label.fontSize() * 1.2f * scale;
    // With a 60-pixel rectangle and a 40-pixel line, the line starts 10 pixels down.
    const float top = rect.y + (rect.h - lineHeight) * 0.5f;
    const Color ink = label.color();
    if (m.selectionEnd > m.selectionStart) {
        fill(ctx.renderer, selectionColor, ctx.alpha, rect.x + m.selectionStart, top, m.selectionEnd - m.selectionStart,
             lineHeight);
    }
    if (m.compositionEnd > m.compositionStart) {
        // At scale 0.2 the thickness rounds to 0, so the minimum keeps one pixel visible.
        const float thick = std::max(1.0f, std::round(2.0f * scale));
        fill(ctx.renderer, ink, ctx.alpha, rect.x + m.compositionStart, top + lineHeight - thick,
             m.compositionEnd - m.compositionStart, thick);
    }
    if (field_->caretVisible()) {
        const float w = std::max(1.0f, std::round(caretWidth * scale));
        fill(ctx.renderer, ink, ctx.alpha, std::round(rect.x + m.caret), top, w, lineHeight);
    }
}

}  // namespace engine
