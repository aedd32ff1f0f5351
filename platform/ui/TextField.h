// A one-line text field. A press on it focuses it and asks the platform for text
// input (the on-screen keyboard of the field's content kind, the IME placed by
// the field); a press anywhere else ends editing. While focused it takes the
// frame's text events: typed text, the IME's composition (shown in the field,
// underlined, until it is committed), Backspace and Delete, Left, Right, Home and
// End (Shift selects), Ctrl+A, C, V and X through the system clipboard, Tab and
// Shift+Tab to the next and previous field of its order, and Enter to submit.
// Positions count Unicode code points, never bytes, so no edit splits a
// character. The text is never filtered by content kind: the kind only chooses
// the keyboard. A placeholder shows while the field is empty.
//
// Its parts (made by ui::textField): the background image on the field's own
// object, a clipping "Viewport", inside it the "Placeholder" and "Text" labels and
// the "Caret" over the text. Long text scrolls sideways to keep the caret in view.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/PointerHandler.h"

namespace engine {

class Image;
class RectTransform;
class Sprite;
class Text;

class TextField : public Component, public PointerHandler {
  public:
    using Handler = std::function<void(TextField&)>;

    TextField();
    ~TextField() override;

    // The labels the field shows its text and placeholder in, and the element that
    // clips them; the field keeps the text label's text in step with its own.
    void setParts(Text* text, Text* placeholder, RectTransform* viewport);
    Text* textLabel() const { return label_; }
    Text* placeholderLabel() const { return placeholderLabel_; }

    // UTF-8. Ill-formed bytes are replaced, control characters dropped, and the text
    // cut to the maximum length; the caret goes to the end. No change handler runs.
    const std::string& text() const { return text_; }
    void setText(const std::string& utf8);
    // Written to the placeholder label once; a translator on that label may change
    // it later (a new language), and the label's text is the placeholder then.
    std::string placeholder() const;
    void setPlaceholder(std::string utf8);
    // In code points; 0: no limit.
    int maxLength() const { return maxLength_; }
    void setMaxLength(int codePoints);
    TextContent content() const { return content_; }
    void setContent(TextContent content) { content_ = content; }

    // Tab goes to next, Shift+Tab to the field whose next this one is.
    void setNext(TextField* next);
    TextField* next() const;
    TextField* previous() const;
    // Links the fields in a ring, in the order given.
    static void setTabOrder(std::initializer_list<TextField*> fields);

    // Enter, while the field is focused; the field stays focused.
    std::size_t onSubmit(Handler handler);
    // After every edit the player makes (not after setText).
    std::size_t onChange(Handler handler);

    bool interactable() const { return interactable_; }
    // Off: presses do not focus the field, editing ends, and the field is shown
    // faded by disabledTint.
    void setInteractable(bool on);
    Color disabledTint = {0.75f, 0.75f, 0.75f, 0.6f};
    // The background image's sprite while the field is focused (nullptr: the same).
    void setFocusSprite(std::shared_ptr<Sprite> sprite);

    // As a press on the field would: the field takes the text events from now on.
    void focus();
    // As a press outside would: the composition is dropped and text input stops
    // unless another field has taken it.
    void endEditing();
    bool isFocused() const { return focused_; }

    // In code points. The selection runs from the anchor to the caret.
    int caret() const { return caret_; }
    int selectionAnchor() const { return anchor_; }
    bool hasSelection() const { return anchor_ != caret_; }
    std::string selectedText() const;
    void selectAll();
    void setCaret(int codePoint);
    // The IME's text still being typed; not part of text().
    const std::string& composition() const { return composition_; }
    // What the text label shows: the text with the composition at the caret.
    std::string shownText() const;
    // Focused and in the lit half of the blink.
    bool caretVisible() const;
    static constexpr float kBlinkSeconds = 0.5f;

    // Where the caret, the selection and the composition are inside the text label,
    // in pixels from the label's left edge at a pixel scale (1: canvas units).
    struct Marks {
        float caret = 0, selectionStart = 0, selectionEnd = 0, compositionStart = 0, compositionEnd = 0;
    };
    Marks marks(float pixelScale) const;

    void update() override;
    void onDisable() override;
    void onDestroy() override;

    void pointerDown(const UiPointer& pointer) override;
    void pointerDrag(const UiPointer& pointer) override;
    bool acceptsPointer() const override { return interactable_; }

  private:
    void process(std::vector<TextEvent> events, std::size_t from);
    // Returns true when the rest of the frame's events went to another field.
    bool key(const TextEvent& e, std::vector<TextEvent>& events, std::size_t index);
    void insert(const std::string& utf8);
    void eraseSelection();
    void moveCaret(int to, bool extend);
    void changed();
    void restartBlink();
    void requestTextInput();
    void refreshView();
    void refreshLook();
    int codePointAt(float canvasX) const;
    int length() const;

    Text* label_ = nullptr;
    Text* placeholderLabel_ = nullptr;
    RectTransform* viewport_ = nullptr;
    std::shared_ptr<Sprite> focusSprite_, normalSprite_;
    std::string text_;
    std::string placeholder_;
    std::string composition_;
    int compositionCursor_ = 0;
    int caret_ = 0;
    int anchor_ = 0;
    int maxLength_ = 0;
    TextContent content_ = TextContent::kPlain;
    ObjectHandle nextObject_;
    TextField* next_ = nullptr;
    bool focused_ = false;
    bool interactable_ = true;
    double blinkStart_ = 0;
    bool caretLit_ = false;  // as last drawn
    float scroll_ = 0;
    std::vector<std::pair<std::size_t, Handler>> submitHandlers_, changeHandlers_;
    std::size_t nextHandlerId_ = 1;
};

}  // namespace engine
