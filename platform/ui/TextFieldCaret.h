// What a text field draws over its text: the selection, a line under the IME's
// composition and the blinking caret. It sits on an element stretched over the
// field's text label, so its rectangle is the label's.
#pragma once

#include "platform/ui/Graphic.h"

namespace engine {

class TextField;

class TextFieldCaret : public Graphic {
  public:
    explicit TextFieldCaret(TextField* field = nullptr) : field_(field) { raycastTarget_ = false; }
    void setField(TextField* field) { field_ = field; }
    // The selection is drawn in this colour; the caret and the line in the label's.
    Color selectionColor = Color::hex(0x4a90e2, 0.35f);
    // Canvas units.
    float caretWidth = 3.0f;

    void draw(const UiDrawContext& context, RectF rect) override;

  private:
    TextField* field_;
};

}  // namespace engine
