/*
 * Edits one line of UTF-8 text held in text_, with caret_ and anchor_ counted in code points and
 * the selection lying between them. While focused, update() takes the frame's text events and
 * passes them through process() to key() and insert(), and edits end in changed(), which refreshes
 * the label before it calls the change handlers. IME composition stays in composition_ and is only
 * shown at the caret until committed text arrives. The registry of fields lets focus() take the
 * focus from another field of the same engine. Byte offsets are worked out by offsetOf() just
 * before the string is cut.
 */
#include "platform/ui/TextField.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/base/Utf8.h"
#include "platform/core/Changes.h"
#include "platform/core/Engine.h"
#include "platform/render/Registry.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {

namespace {

// UTF-8 continuation bytes have the bit pattern 10xxxxxx, so a byte that is not one starts a code
// point.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Counts lead bytes only: "é" is the bytes C3 A9 and gives 1. The text must be valid UTF-8, which
// clean() sees to.
int countCodePoints(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += continuation(c) ? 0 : 1;
    return n;
}

// The byte offset of code point index i (clamped to the end).
std::size_t offsetOf(const std::string& s, int i) {
    std::size_t at = 0;
    // Each turn steps over one lead byte and its continuation bytes. In "aéb", index 2 goes from 0
    // to 1 to 3, the byte where "b" starts. A negative index gives 0.
    for (int k = 0; k < i && at < s.size(); ++k) {
        ++at;
        while (at < s.size() && continuation(static_cast<unsigned char>(s[at]))) ++at;
    }
    return at;
}

// The first n code points.
std::string headOf(const std::string& s, int n) { return s.substr(0, offsetOf(s, n)); }

// Valid UTF-8 without control characters: a field is one line, and a pasted
// newline or tab would only hide the rest of the text.
std::string clean(const std::string& utf8) {
    std::string s = text::Utf8::sanitize(utf8);
    // Bytes of 0x80 and above are kept, so dropping single bytes here cannot split a multi-byte
    // character.
    std::erase_if(s, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
    return s;
}

// SDL hands over an allocated string that must be released with SDL_free; a null result becomes an
// empty string, as std::string cannot be built from null.
std::string clipboardText() {
    char* raw = SDL_GetClipboardText();
    std::string s = raw ? raw : "";
    SDL_free(raw);
    return s;
}

}  // namespace

// A field stays registered from construction to destruction, so the searches in focus(),
// endEditing() and previous() meet only live fields.
TextField::TextField() { Registry<TextField>::add(this); }
TextField::~TextField() { Registry<TextField>::remove(this); }

// Each of the three parts may be null; the code that uses them checks first. A placeholder set
// before its label existed is passed on here.
void TextField::setParts(Text* text, Text* placeholder, RectTransform* viewport) {
    label_ = text;
    // The typed text scrolls inside the field; shrinking it would move it off its caret.
    if (label_) label_->setShrinkToFit(false);
    placeholderLabel_ = placeholder;
    viewport_ = viewport;
    if (placeholderLabel_) placeholderLabel_->setText(placeholder_);
    refreshView();
}

// Replaces the whole text without calling the change handlers. The text is trimmed before the
// caret is placed, as length() reads text_.
void TextField::setText(const std::string& utf8) {
    text_ = clean(utf8);
    if (maxLength_ > 0 && length() > maxLength_) text_ = headOf(text_, maxLength_);
    caret_ = anchor_ = length();
    composition_.clear();
    refreshView();
}

std::string TextField::placeholder() const { return placeholderLabel_ ? placeholderLabel_->text() : placeholder_; }

void TextField::setPlaceholder(std::string utf8) {
    placeholder_ = clean(utf8);
    if (placeholderLabel_) placeholderLabel_->setText(placeholder_);
    refreshView();
}

void TextField::setFocusSprite(std::shared_ptr<Sprite> sprite) {
    auto* background = gameObject().getComponent<Image>();
    // The normal sprite is taken only while no focus sprite is set. Later the background may
    // already show the focus sprite, and that would be kept as the normal one.
    if (background && !focusSprite_) normalSprite_ = background->sprite();
    focusSprite_ = std::move(sprite);
    refreshLook();
}

void TextField::refreshLook() {
    const Color tint = interactable_ ? Color::white() : disabledTint;
    if (auto* background = gameObject().getComponent<Image>()) {
        background->setStateTint(tint);
        if (focusSprite_) background->setSprite(focused_ ? focusSprite_ : normalSprite_);
    }
    for (Text* t : {label_, placeholderLabel_}) {
        if (t) t->setStateTint(tint);
    }
}

void TextField::setMaxLength(int codePoints) {
    maxLength_ = std::max(0, codePoints);
    if (maxLength_ > 0 && length() > maxLength_) setText(text_);
}

// The raw pointer is kept with a handle to its object, and next() gives the pointer out only while
// that handle tests true.
void TextField::setNext(TextField* next) {
    next_ = next;
    nextObject_ = ObjectHandle(next ? &next->gameObject() : nullptr);
}

TextField* TextField::next() const { return nextObject_ ? next_ : nullptr; }

// There is no back link: this searches the registry for a field whose next() is this one, and
// takes the first if several match.
TextField* TextField::previous() const {
    for (TextField* f : Registry<TextField>::all()) {
        if (f->next() == this) return f;
    }
    return nullptr;
}

void TextField::setTabOrder(std::initializer_list<TextField*> fields) {
    std::vector<TextField*> order(fields);
    // The modulo closes the ring: A, B, C gives A to B, B to C and C to A. A single field becomes
    // its own next, which Tab treats as nowhere to go.
    for (std::size_t i = 0; i < order.size(); ++i) order[i]->setNext(order[(i + 1) % order.size()]);
}

// Ids come from one counter shared with onChange(), so a submit handler and a change handler never
// get the same one.
std::size_t TextField::onSubmit(Handler handler) {
    submitHandlers_.emplace_back(nextHandlerId_, std::move(handler));
    return nextHandlerId_++;
}

std::size_t TextField::onChange(Handler handler) {
    changeHandlers_.emplace_back(nextHandlerId_, std::move(handler));
    return nextHandlerId_++;
}

void TextField::setInteractable(bool on) {
    interactable_ = on;
    if (!on) endEditing();
    refreshLook();
}

void TextField::focus() {
    if (!interactable_ || !isActiveAndEnabled()) return;
    if (!focused_) {
        // The other field is ended before focused_ is set here, so its endEditing() finds no
        // focused field and stops text input. The requestTextInput() below must come after that to
        // start it again.
        for (TextField* f : Registry<TextField>::all()) {
            if (f != this && f->focused_ && &f->engine() == &engine()) f->endEditing();
        }
        focused_ = true;
    }
    restartBlink();
    requestTextInput();
    refreshView();
}

// Drops an unfinished composition instead of inserting it, and collapses the selection to the
// caret. The check at the top makes repeated calls harmless, as when onDisable() and onDestroy()
// both run.
void TextField::endEditing() {
    if (!focused_) return;
    focused_ = false;
    caretLit_ = false;
    Changes::mark();
    composition_.clear();
    anchor_ = caret_;
    bool another = false;
    for (TextField* f : Registry<TextField>::all())
        another = another || (f != this && f->focused_ && &f->engine() == &engine());
    // Text input is shared by the engine's fields, so it stops only when no other one is focused.
    if (!another) engine().input().stopTextInput();
    refreshView();
}

std::string TextField::selectedText() const {
    const int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    const std::size_t from = offsetOf(text_, a);
    return text_.substr(from, offsetOf(text_, b) - from);
}

void TextField::selectAll() {
    anchor_ = 0;
    caret_ = length();
    restartBlink();
    refreshView();
}

void TextField::setCaret(int codePoint) {
    caret_ = anchor_ = std::clamp(codePoint, 0, length());
    restartBlink();
    refreshView();
}

// The composition is spliced in for display only; text_, its length and the caret index do not
// include it.
std::string TextField::shownText() const {
    if (composition_.empty()) return text_;
    const std::size_t at = offsetOf(text_, caret_);
    return text_.substr(0, at) + composition_ + text_.substr(at);
}

bool TextField::caretVisible() const {
    if (!focused_) return false;
    const double t = engine().time().unscaledTime() - blinkStart_;
    return std::fmod(t, 2.0 * kBlinkSeconds) < kBlinkSeconds;
}

// Positions are widths of whole prefixes, measured by the label itself from its left edge. During
// composition the selection collapses to the caret, which sits inside the composed text.
TextField::Marks TextField::marks(float pixelScale) const {
    Marks m;
    if (!label_) return m;
    auto width = [&](const std::string& s) { return label_->lineWidth(s, pixelScale); };
    const std::string before = headOf(text_, caret_);
    if (!composition_.empty()) {
        m.compositionStart = width(before);
        m.compositionEnd = width(before + composition_);
        m.caret = width(before + headOf(composition_, compositionCursor_));
        m.selectionStart = m.selectionEnd = m.caret;
        return m;
    }
    m.caret = width(before);
    m.selectionStart = width(headOf(text_, std::min(anchor_, caret_)));
    m.selectionEnd = width(headOf(text_, std::max(anchor_, caret_)));
    m.compositionStart = m.compositionEnd = m.caret;
    return m;
}

void TextField::update() {
    if (!focused_) return;
    // The caret blinks by the clock: a change at each turn, and a wake for the next.
    const double lit = std::fmod(engine().time().unscaledTime() - blinkStart_, 2.0 * kBlinkSeconds);
    Changes::set(caretLit_, lit < kBlinkSeconds);
    // Asks for a wake at the next turn of the blink: a quarter into the dark half, three quarters
    // of kBlinkSeconds remain.
    engine().time().wakeWithin(lit < kBlinkSeconds ? kBlinkSeconds - lit : 2.0 * kBlinkSeconds - lit);
    Input& in = engine().input();
    if (in.pointerDownRaw()) {
        auto* rt = gameObject().getComponent<RectTransform>();
        if (rt && !rt->screenRect().contains(in.pointerPosition())) {
            // Ending here, before the events are taken, keeps this frame's typing out of a field
            // that was just left.
            endEditing();
            return;
        }
    }
    if (!in.textEvents().empty()) process(in.takeTextEvents(), 0);
    // The field may have moved (a panel sliding in): keep the IME's window by it.
    if (focused_) requestTextInput();
    refreshView();
}

void TextField::onDisable() { endEditing(); }
void TextField::onDestroy() { endEditing(); }

void TextField::pointerDown(const UiPointer& pointer) {
    if (!interactable_) return;
    focus();
    // codePointAt() measures text_ alone, so the composition goes before the press is turned into
    // an index. setCaret() then puts the anchor there too, and a drag extends from it.
    composition_.clear();
    setCaret(codePointAt(pointer.position.x));
}

void TextField::pointerDrag(const UiPointer& pointer) {
    if (!focused_) return;
    caret_ = codePointAt(pointer.position.x);
    restartBlink();
    refreshView();
}

void TextField::process(std::vector<TextEvent> events, std::size_t from) {
    for (std::size_t i = from; i < events.size(); ++i) {
        const TextEvent& e = events[i];
        switch (e.kind) {
            case TextEvent::Kind::kText:
                // Committed text replaces the preview; clearing first keeps both from showing when
                // insert() refreshes the label.
                composition_.clear();
                insert(e.text);
                break;
            case TextEvent::Kind::kComposition: {
                composition_ = clean(e.text);
                const int n = countCodePoints(composition_);
                // A negative cursor means the end of the composition; a larger one is held to its
                // length in code points.
                compositionCursor_ = e.cursor < 0 ? n : std::min(e.cursor, n);
                restartBlink();
                break;
            }
            case TextEvent::Kind::kKey:
                // True means the events were moved to another field, so this loop must not touch
                // them again.
                if (key(e, events, i)) return;
                break;
        }
    }
}

// Returns true only when Tab has handed the remaining events to another field; handled and ignored
// keys both give false.
bool TextField::key(const TextEvent& e, std::vector<TextEvent>& events, std::size_t index) {
    // While the IME composes, the keys are the IME's.
    if (!composition_.empty()) return false;
    const bool shift = (e.modifiers & kModShift) != 0;
    const bool ctrl = (e.modifiers & kModCtrl) != 0;
    switch (e.key) {
        case Key::kBackspace:
            if (hasSelection())
                eraseSelection();
            else if (caret_ > 0) {
                // Selects the one code point before the caret and erases it: with the caret at 3,
                // the range 2 to 3 goes and the caret ends at 2.
                anchor_ = caret_ - 1;
                eraseSelection();
            } else
                return false;
            changed();
            break;
        case Key::kDelete:
            if (hasSelection())
                eraseSelection();
            else if (caret_ < length()) {
                anchor_ = caret_ + 1;
                eraseSelection();
            } else
                return false;
            changed();
            break;
        case Key::kLeft:
            // Without Shift, a selection collapses to its near edge instead of moving: from 2 to
            // 5, Left gives 2 and Right gives 5.
            if (hasSelection() && !shift)
                moveCaret(std::min(anchor_, caret_), false);
            else
                moveCaret(caret_ - 1, shift);
            break;
        case Key::kRight:
            if (hasSelection() && !shift)
                moveCaret(std::max(anchor_, caret_), false);
            else
                moveCaret(caret_ + 1, shift);
            break;
        case Key::kHome:
            moveCaret(0, shift);
            break;
        case Key::kEnd:
            moveCaret(length(), shift);
            break;
        case Key::kA:
            if (ctrl) selectAll();
            break;
        case Key::kC:
            if (ctrl && hasSelection()) SDL_SetClipboardText(selectedText().c_str());
            break;
        case Key::kX:
            if (ctrl && hasSelection()) {
                // The copy must come first, as erasing collapses the selection.
                SDL_SetClipboardText(selectedText().c_str());
                eraseSelection();
                changed();
            }
            break;
        case Key::kV:
            if (ctrl) insert(clipboardText());
            break;
        case Key::kEnter: {
            // Runs over a copy, so a handler may register another one without invalidating the
            // loop.
            auto handlers = submitHandlers_;
            for (auto& entry : handlers) Engine::guarded([&] { entry.second(*this); });
            break;
        }
        case Key::kUp:
        case Key::kDown:
        case Key::kSpace:
            // Space arrives as typed text too; Up and Down belong to the keyboard focus.
            break;
        case Key::kTab: {
            TextField* to = shift ? previous() : next();
            // Skip fields that cannot take the focus now, once round the ring at most.
            for (TextField* start = to; to && to != this && !(to->interactable_ && to->isActiveAndEnabled());) {
                to = shift ? to->previous() : to->next();
                // Back at the first candidate, no field in the ring can take the focus, and it
                // stays here.
                if (to == start) to = nullptr;
            }
            if (!to || to == this) break;
            to->focus();
            to->selectAll();
            // The keys typed after the Tab in this frame belong to the new field.
            to->process(std::move(events), index + 1);
            return true;
        }
    }
    return false;
}

void TextField::insert(const std::string& utf8) {
    std::string s = clean(utf8);
    // The selection goes before the limit is applied, so its room can be reused. With a limit of 5
    // and "ell" selected in "hello", pasting "abcd" leaves "ho", takes "abc" and gives "habco".
    if (hasSelection()) eraseSelection();
    if (maxLength_ > 0) s = headOf(s, std::max(0, maxLength_ - length()));
    if (s.empty()) return;
    text_.insert(offsetOf(text_, caret_), s);
    caret_ = anchor_ = caret_ + countCodePoints(s);
    changed();
}

// Neither refreshes the view nor calls handlers; that is left to the caller. An empty selection
// erases nothing.
void TextField::eraseSelection() {
    const int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    const std::size_t from = offsetOf(text_, a);
    text_.erase(from, offsetOf(text_, b) - from);
    caret_ = anchor_ = a;
}

// With extend the anchor stays, so the selection grows or shrinks towards the new caret. Indices
// outside the text are clamped, so callers may pass caret_ - 1 at the start.
void TextField::moveCaret(int to, bool extend) {
    caret_ = std::clamp(to, 0, length());
    if (!extend) anchor_ = caret_;
    restartBlink();
    refreshView();
}

void TextField::changed() {
    restartBlink();
    refreshView();
    auto handlers = changeHandlers_;
    for (auto& entry : handlers) Engine::guarded([&] { entry.second(*this); });
}

void TextField::restartBlink() {
    // Time zero of the blink falls in its lit half, so the caret stays lit while keys keep coming.
    blinkStart_ = engine().time().unscaledTime();
    // The caret shows again where it now is, whatever it showed before.
    Changes::mark();
}

void TextField::requestTextInput() {
    auto* rt = gameObject().getComponent<RectTransform>();
    const RectF r = rt ? rt->screenRect() : RectF{};
    engine().input().startTextInput(content_, {r.x, r.y}, {r.w, r.h});
}

// Brings the sprites, placeholder, label text and scroll in line with the state; call it after
// changing text, caret or composition.
void TextField::refreshView() {
    refreshLook();
    if (placeholderLabel_) placeholderLabel_->gameObject().setActive(text_.empty() && composition_.empty());
    if (!label_) return;
    label_->setText(shownText());
    // Keep the caret inside the viewport: scroll the label sideways under it.
    const float view = viewport_ ? viewport_->size().x : 0.0f;
    if (view > 0) {
        const Marks m = marks(1.0f);
        const float total = label_->lineWidth(shownText());
        const float room = view - 4.0f;
        // Scrolls only as far as needed. With room 200 and the caret at 250, scroll_ becomes 50;
        // moving the caret back to 30 then makes it 30.
        if (m.caret - scroll_ > room) scroll_ = m.caret - room;
        if (m.caret - scroll_ < 0) scroll_ = m.caret;
        // After a deletion this pulls the text back, so no more than its overhang is scrolled;
        // text that fits gets 0.
        scroll_ = std::clamp(scroll_, 0.0f, std::max(0.0f, total - room));
    } else {
        scroll_ = 0;
    }
    if (auto* rt = label_->gameObject().getComponent<RectTransform>()) {
        rt->setOffsetMin({-scroll_, rt->offsetMin().y});
        rt->setOffsetMax({0.0f, rt->offsetMax().y});
    }
}

int TextField::codePointAt(float canvasX) const {
    if (!label_) return length();
    auto* rt = label_->gameObject().getComponent<RectTransform>();
    // The label's own left edge already includes the scroll, so x is a distance into the text.
    const float x = canvasX - (rt ? rt->canvasRect().x : 0.0f);
    // The boundary nearest to the press.
    int best = 0;
    float bestDistance = std::abs(x);
    const int n = length();
    for (int i = 1; i <= n; ++i) {
        // Measures each prefix in turn. With boundaries at 10, 20 and 32, a press at 27 is 7 from
        // the second and 5 from the third, so 3 wins; a tie keeps the earlier one.
        const float d = std::abs(label_->lineWidth(headOf(text_, i)) - x);
        if (d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

// Counted anew from text_ on each call, in code points and not bytes, the unit of caret_, anchor_
// and maxLength_.
int TextField::length() const { return countCodePoints(text_); }

}  // namespace engine
