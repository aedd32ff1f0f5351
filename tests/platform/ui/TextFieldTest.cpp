/*
 * Drives text fields the way a user does: events are queued, a frame is stepped, and then text,
 * caret, selection and the request for text input are checked. Queued events reach a field in the
 * next step, and typing counts once a press or a Tab has focused the field. Each test builds its
 * own Form with engine, display and canvas, so focus does not carry over, whereas the SDL
 * clipboard is shared by the process. The last test adds the SDL host, whose poll brings events in
 * before a step and passes on the text-input request after it.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/render/SdlHost.h"
#include "platform/ui/UiFactory.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

// A canvas with text fields on the offscreen display; presses in reference units.
struct Form {
    explicit Form(int width = 180, int height = 320) : s(width, height) {
        // A static setting that nothing here turns on again, so it outlasts the Form.
        Log::setEcho(false);
        canvas = &ui::canvas(s.engine, "Canvas");
    }
    // Anchored at the middle of the canvas: y is 0 there and grows upwards, while reference y
    // grows downwards.
    TextField& field(const char* name, float y, Vec2 size = {600, 100}) {
        return ui::textField(s.engine, *canvas, name, nullptr, {0.5f, 0.5f}, {0, y}, size, 40);
    }
    // The display is smaller than the reference size, so the point is converted to screen units
    // first. The step is part of the press: when this returns, the focus has already changed.
    void tap(Vec2 reference) {
        s.engine.input().queueTap(s.display.referenceToScreen(reference));
        s.engine.step(kFrame);
    }
    // A field at canvas y (centred) is at reference y 640 - y.
    void tapField(float y) { tap({360, 640 - y}); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) s.engine.step(kFrame);
    }
    Input& in() { return s.engine.input(); }
    HeadlessStage s;
    // Set in the constructor body, because the canvas is made in the engine that s brings up
    // first.
    SceneObject* canvas = nullptr;
};

// The kind decides which members count: key and mods are ignored for text, and text is ignored for
// a key.
struct Typed {
    TextEvent::Kind kind;
    Key key;
    unsigned mods;
    std::string text;
};
// The key is a filler that queue() does not read for a text event.
Typed T(std::string s) { return {TextEvent::Kind::kText, Key::kEnter, 0, std::move(s)}; }
Typed K(Key k, unsigned mods = kModNone) { return {TextEvent::Kind::kKey, k, mods, {}}; }

// Keeps the given order and does not step, so the whole list lands in one frame. A text entry
// becomes a single event however many characters it holds.
void queue(Input& in, const std::vector<Typed>& events) {
    for (const Typed& e : events) {
        if (e.kind == TextEvent::Kind::kText)
            in.queueText(e.text);
        else
            in.queueKey(e.key, e.mods);
    }
}

}  // namespace

TEST(TextField, TypingAndEditingKeysCountCodePoints) {
    struct Case {
        const char* name;
        std::string start;
        // Zero means no limit.
        int maxLength;
        std::vector<Typed> events;
        std::string text;
        // Counted in code points: "héllo" is 6 bytes long, and the caret after it is 5.
        int caret;
    };
    // With a limit of 5 and "abc" in the field, two of the three typed characters fit: "a日本bc",
    // caret 1 + 2 = 3. In the last row the line break, the tab and 0x7f are dropped, while the
    // broken byte 0xFF becomes U+FFFD, three bytes that count as one character, so the caret is 4.
    const std::vector<Case> cases = {
        {"typing", "", 0, {T("h"), T("é"), T("llo")}, "héllo", 5},
        {"backspace takes one character, not one byte",
         "héllo",
         0,
         {K(Key::kLeft), K(Key::kLeft), K(Key::kLeft), K(Key::kBackspace)},
         "hllo",
         1},
        {"delete after the caret", "日本語", 0, {K(Key::kHome), K(Key::kRight), K(Key::kDelete)}, "日語", 1},
        {"backspace at the start and delete at the end do nothing",
         "ab",
         0,
         {K(Key::kDelete), K(Key::kHome), K(Key::kBackspace)},
         "ab",
         0},
        {"home and end", "añb", 0, {K(Key::kHome), T("<"), K(Key::kEnd), T(">")}, "<añb>", 5},
        {"shift selects and typing replaces the selection",
         "abcd",
         0,
         {K(Key::kLeft, kModShift), K(Key::kLeft, kModShift), T("X")},
         "abX",
         3},
        {"left collapses a selection to its start",
         "abcd",
         0,
         {K(Key::kLeft, kModShift), K(Key::kLeft, kModShift), K(Key::kLeft), T("|")},
         "ab|cd",
         3},
        {"select all and backspace", "wallet", 0, {K(Key::kA, kModCtrl), K(Key::kBackspace)}, "", 0},
        {"a letter with ctrl is not text", "a", 0, {K(Key::kX), K(Key::kV)}, "a", 1},
        {"the maximum length cuts what is typed", "", 5, {T("abcdefg")}, "abcde", 5},
        {"the maximum length in code points", "abc", 5, {K(Key::kHome), K(Key::kRight), T("日本語")}, "a日本bc", 3},
        {"a full field takes nothing", "abcde", 5, {T("f")}, "abcde", 5},
        {"control characters and broken bytes", "", 0, {T("a\nb\tc\x7f"), T("\xff")}, "abc\xEF\xBF\xBD", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form f;
        TextField& field = f.field("Email", 0);
        field.setMaxLength(c.maxLength);
        field.setText(c.start);
        f.step();
        f.tapField(0);
        ASSERT_TRUE(field.isFocused());
        // The byte count is never below the number of code points, so this reaches the end in any
        // script: "日本語" gives 9, clamped to 3.
        field.setCaret(static_cast<int>(c.start.size()));  // past the end: clamped to it
        queue(f.in(), c.events);
        f.step();
        EXPECT_EQ(field.text(), c.text);
        EXPECT_EQ(field.caret(), c.caret);
    }
}

TEST(TextField, APressFocusesAndAPressOutsideEndsEditing) {
    Form f;
    TextField& email = f.field("Email", 200);
    email.setContent(TextContent::kEmail);
    email.setPlaceholder("e-mail");
    f.step();
    // Unfocused, typing goes nowhere.
    f.in().queueText("lost");
    f.step();
    EXPECT_EQ(email.text(), "");
    EXPECT_FALSE(f.in().textInputActive());
    EXPECT_TRUE(email.placeholderLabel()->gameObject().activeSelf());

    f.tapField(200);
    EXPECT_TRUE(email.isFocused());
    f.step();
    EXPECT_TRUE(f.in().textInputActive());
    EXPECT_EQ(f.in().textInputContent(), TextContent::kEmail);
    // The IME's window is asked for at the field's place, in window pixels.
    auto* rt = email.gameObject().getComponent<RectTransform>();
    EXPECT_FLOAT_EQ(f.in().textInputPosition().x, rt->screenRect().x);
    EXPECT_FLOAT_EQ(f.in().textInputSize().y, rt->screenRect().h);

    f.in().queueText("ana+fizz@example.com");
    f.step();
    EXPECT_EQ(email.text(), "ana+fizz@example.com");
    EXPECT_EQ(email.textLabel()->text(), "ana+fizz@example.com");
    EXPECT_FALSE(email.placeholderLabel()->gameObject().activeSelf());

    // Reference y 1200 is canvas y 640 - 1200 = -560, far below the field, which spans 150 to 250.
    f.tap({360, 1200});
    EXPECT_FALSE(email.isFocused());
    EXPECT_FALSE(f.in().textInputActive());
    // The back key too ends editing, and the scene does not see it; then it is the scene's.
    f.tapField(200);
    ASSERT_TRUE(email.isFocused());
    // The first back key is used up by the field, so one press cannot both end editing and leave
    // the scene.
    f.in().queueBack();
    f.step();
    EXPECT_FALSE(email.isFocused());
    EXPECT_FALSE(f.in().backDown());
    f.in().queueBack();
    f.step();
    EXPECT_TRUE(f.in().backDown());
    f.in().queueText("more");
    f.step();
    EXPECT_EQ(email.text(), "ana+fizz@example.com");

    // A field that cannot be used is not focused by a press and is shown faded;
    // a hidden one stops editing.
    email.setInteractable(false);
    f.tapField(200);
    EXPECT_FALSE(email.isFocused());
    // Label and background are tinted separately, so both have to be checked.
    EXPECT_EQ(email.textLabel()->stateTint(), email.disabledTint);
    EXPECT_EQ(email.gameObject().getComponent<Image>()->stateTint(), email.disabledTint);
    email.setInteractable(true);
    EXPECT_EQ(email.textLabel()->stateTint(), Color::white());
    f.tapField(200);
    ASSERT_TRUE(email.isFocused());
    email.gameObject().setActive(false);
    // No step comes between: hiding the object has to end editing and withdraw the text-input
    // request by itself.
    EXPECT_FALSE(email.isFocused());
    EXPECT_FALSE(f.in().textInputActive());
}

TEST(TextField, CopyCutAndPasteGoThroughTheClipboard) {
    Form f;
    TextField& field = f.field("Wallet", 0);
    field.setMaxLength(12);
    // Exactly 12 characters, so the field starts out full.
    field.setText("LTC-wallet-1");
    f.step();
    f.tapField(0);
    // A known text makes a stray copy of an empty selection show up as a change.
    SDL_SetClipboardText("untouched");
    // Nothing selected: copy and cut leave the clipboard alone.
    queue(f.in(), {K(Key::kC, kModCtrl), K(Key::kX, kModCtrl)});
    f.step();
    // SDL hands out a copy that the caller must release with SDL_free, hence the pairs below.
    char* copied = SDL_GetClipboardText();
    EXPECT_STREQ(copied, "untouched");
    SDL_free(copied);
    EXPECT_EQ(field.text(), "LTC-wallet-1");

    // Home puts the caret at 0, and three shifted Rights stretch the selection over "LTC".
    queue(f.in(), {K(Key::kHome), K(Key::kRight, kModShift), K(Key::kRight, kModShift), K(Key::kRight, kModShift),
                   K(Key::kC, kModCtrl)});
    f.step();
    copied = SDL_GetClipboardText();
    EXPECT_STREQ(copied, "LTC");
    SDL_free(copied);
    EXPECT_EQ(field.text(), "LTC-wallet-1");

    queue(f.in(), {K(Key::kA, kModCtrl), K(Key::kX, kModCtrl)});
    f.step();
    copied = SDL_GetClipboardText();
    EXPECT_STREQ(copied, "LTC-wallet-1");
    SDL_free(copied);
    EXPECT_EQ(field.text(), "");

    // Paste twice: the second is cut at the maximum length; a pasted line break goes.
    SDL_SetClipboardText("0x12ab\n34");
    queue(f.in(), {K(Key::kV, kModCtrl), K(Key::kV, kModCtrl)});
    f.step();
    // Without its line break the pasted text is "0x12ab34", 8 characters, which leaves 12 - 8 = 4
    // for the second paste: "0x12".
    EXPECT_EQ(field.text(), "0x12ab340x12");
    EXPECT_EQ(field.caret(), 12);
}

TEST(TextField, TabMovesAlongTheOrderAndEnterSubmits) {
    Form f;
    TextField& email = f.field("Email", 300);
    TextField& amount = f.field("Amount", 100);
    TextField& wallet = f.field("Wallet", -100);
    // The order is a ring: the last field leads back to the first.
    TextField::setTabOrder({&email, &amount, &wallet});
    std::vector<std::string> submitted;
    int changes = 0;
    wallet.onSubmit([&](TextField& t) { submitted.push_back(t.text()); });
    amount.onChange([&](TextField&) { ++changes; });
    f.step();
    f.tapField(300);
    // The keys after a Tab in the same frame go to the next field.
    queue(f.in(), {T("a@b.co"), K(Key::kTab), T("0,5"), K(Key::kTab), T("ltc1qxyz"), K(Key::kEnter)});
    // One step works through the whole chain, so focus must move while the events are being read
    // and not at the end of the frame.
    f.step();
    EXPECT_EQ(email.text(), "a@b.co");
    EXPECT_EQ(amount.text(), "0,5");
    EXPECT_EQ(wallet.text(), "ltc1qxyz");
    // Enter submits but does not end editing.
    EXPECT_TRUE(wallet.isFocused());
    EXPECT_FALSE(email.isFocused());
    EXPECT_EQ(submitted, (std::vector<std::string>{"ltc1qxyz"}));
    EXPECT_EQ(changes, 1);  // one edit: the one text event

    // The ring: Tab from the last goes to the first (its text selected), Shift+Tab back.
    queue(f.in(), {K(Key::kTab)});
    f.step();
    EXPECT_TRUE(email.isFocused());
    // Arriving by Tab selects the whole text, so the next typed character would replace it.
    EXPECT_EQ(email.selectedText(), "a@b.co");
    queue(f.in(), {K(Key::kTab, kModShift)});
    f.step();
    EXPECT_TRUE(wallet.isFocused());

    // A hidden field is skipped; the text input stays on through the move.
    amount.gameObject().setActive(false);
    queue(f.in(), {K(Key::kTab), K(Key::kTab)});
    f.step();
    // The first Tab goes from Wallet to Email, and the second passes over the hidden Amount and is
    // back at Wallet.
    EXPECT_TRUE(wallet.isFocused());
    EXPECT_TRUE(f.in().textInputActive());
    // Still the one submission made by Enter: leaving a field by Tab does not submit it.
    EXPECT_EQ(submitted.size(), 1u);
}

TEST(TextField, TheCompositionIsShownUntilItIsCommitted) {
    Form f;
    TextField& field = f.field("Name", 0);
    field.setPlaceholder("name");
    field.setText("ab");
    f.step();
    f.tapField(0);
    field.setCaret(1);
    // The second argument is the caret inside the composition, here after its first character.
    f.in().queueComposition("にほ", 1);
    f.step();
    // The composition is no part of text() yet; shownText() sets it in at the caret, between "a"
    // and "b".
    EXPECT_EQ(field.text(), "ab");
    EXPECT_EQ(field.composition(), "にほ");
    EXPECT_EQ(field.shownText(), "aにほb");
    EXPECT_EQ(field.textLabel()->text(), "aにほb");
    // Underlined from after "a" to after "にほ"; the IME's caret after "に".
    const TextField::Marks m = field.marks(1.0f);
    // Checked by order alone, since the exact positions depend on the widths of the glyphs.
    EXPECT_GT(m.compositionStart, 0.0f);
    EXPECT_GT(m.caret, m.compositionStart);
    EXPECT_GT(m.compositionEnd, m.caret);

    // Keys belong to the IME while it composes.
    queue(f.in(), {K(Key::kBackspace), K(Key::kEnd)});
    f.step();
    EXPECT_EQ(field.shownText(), "aにほb");
    // The caret stays where the composition was set in: neither Backspace nor End has reached the
    // field.
    EXPECT_EQ(field.caret(), 1);

    // A commit arrives as an empty composition followed by ordinary text, which goes in at the
    // caret: 1 + 2 characters gives 3.
    f.in().queueComposition("");
    f.in().queueText("日本");
    f.step();
    EXPECT_EQ(field.composition(), "");
    EXPECT_EQ(field.text(), "a日本b");
    EXPECT_EQ(field.caret(), 3);

    // An empty field shows its composition, not its placeholder; ending editing drops it.
    field.setText("");
    f.in().queueComposition("ka");
    f.step();
    EXPECT_FALSE(field.placeholderLabel()->gameObject().activeSelf());
    // Takes effect without a step: the composition is dropped uncommitted, and as the text is
    // empty the placeholder returns at once.
    field.endEditing();
    EXPECT_EQ(field.composition(), "");
    EXPECT_TRUE(field.placeholderLabel()->gameObject().activeSelf());
}

TEST(TextField, TheCaretIsDrawnAndBlinks) {
    // Larger than the default display, at half the reference size, so that the thin caret covers
    // enough pixels to be counted.
    Form f(360, 640);
    SceneObject& cam = f.s.engine.createObject("cam");
    cam.addComponent<Camera>().setBackgroundColor(Color::black());
    TextField& field = f.field("Field", 0, {600, 100});
    field.setText("12");
    f.step();
    f.tapField(0);
    // Where the caret is: after "12", inside the field's rectangle.
    auto darkPixels = [&](const Picture& p) {
        // Counting stays within the field's own rectangle, so nothing drawn elsewhere matters.
        const RectF r = field.gameObject().getComponent<RectTransform>()->screenRect();
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) n += p.at(x, y).r < 100 ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(field.caretVisible());
    const int lit = darkPixels(captureAfterFrame(f.s, cam));
    // 30 frames of 1/60 s each; the blink follows the stepped time and not the clock, which keeps
    // the test repeatable.
    f.step(30);  // half a second later
    ASSERT_FALSE(field.caretVisible());
    // Whatever is dark in both pictures cancels out in the difference, leaving the caret's 1.5 x
    // 24 = 36 or so pixels. The bound of 20 leaves room for edge pixels that are only partly
    // covered.
    const int unlit = darkPixels(captureAfterFrame(f.s, cam));
    // A caret of 3 units by about 48 is some 1.5 x 24 pixels here.
    EXPECT_GT(lit - unlit, 20);
    // Typing lights it again at once.
    f.in().queueText("3");
    f.step();
    // Seen right after one step, so typing restarts the blink in its lit half and does not wait
    // for the next turn.
    EXPECT_TRUE(field.caretVisible());
}

TEST(TextField, LongTextScrollsToKeepTheCaretInView) {
    Form f;
    // Only 300 units wide, far less than the text typed below needs.
    TextField& field = f.field("Wallet", 0, {300, 100});
    f.step();
    f.tapField(0);
    f.in().queueText("bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq");
    f.step(2);
    auto* label = field.textLabel()->gameObject().getComponent<RectTransform>();
    // The label lies inside the viewport and is moved as a whole, so scrolling shows as the
    // label's x against its parent's.
    auto* viewport = label->gameObject().parent()->getComponent<RectTransform>();
    // The text's right end (the caret) is in the viewport; its start is to the left of it.
    EXPECT_LT(label->canvasRect().x, viewport->canvasRect().x);
    // The caret mark counts from the label's left edge; adding the label's x puts it in the same
    // space as the viewport.
    const float caretX = label->canvasRect().x + field.marks(1.0f).caret;
    EXPECT_LE(caretX, viewport->canvasRect().x + viewport->canvasRect().w);
    EXPECT_GT(caretX, viewport->canvasRect().x);
    f.in().queueKey(Key::kHome);
    f.step(2);
    // With the caret at 0 the scroll is taken back completely, and the two left edges meet again.
    EXPECT_FLOAT_EQ(label->canvasRect().x, viewport->canvasRect().x);
}

TEST(SdlHost, CarriesKeysTextAndCompositionsAndTheTextInputRequest) {
    Form f;
    SdlHost host(f.s.display);
    TextField& field = f.field("Field", 0);
    field.setContent(TextContent::kDecimal);
    f.step();
    host.pollEvents(f.s.engine);
    EXPECT_FALSE(SDL_IsTextInputActive());
    f.tapField(0);
    // The press only sets the request in the engine; SDL's text input is switched on by the host's
    // next poll.
    host.pollEvents(f.s.engine);
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_EQ(host.keyboardContent(), TextContent::kDecimal);

    // Takes a copy because SDL_PushEvent wants a pointer it may write through; it queues its own
    // copy and returns 1 on success. A failed ASSERT leaves just the lambda, and the test goes on.
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "1.25", sizeof text.text.text);
    push(text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    push(key);
    key.key.keysym.sym = SDLK_a;  // a plain letter key is text, which SDL sends as such
    push(key);
    key.key.keysym.sym = SDLK_LEFT;
    key.key.keysym.mod = KMOD_LSHIFT;
    push(key);
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    SDL_strlcpy(edit.edit.text, "½", sizeof edit.edit.text);
    push(edit);
    // One poll must carry all five events over in order: "1.25" is typed, Backspace leaves "1.2",
    // the letter key adds nothing, Shift+Left selects "2", and the composition comes last.
    host.pollEvents(f.s.engine);
    f.step();
    EXPECT_EQ(field.text(), "1.2");
    EXPECT_EQ(field.selectedText(), "2");
    EXPECT_EQ(field.composition(), "½");

    f.tap({360, 1200});
    // Ending the editing also needs a poll before SDL's text input goes off.
    host.pollEvents(f.s.engine);
    EXPECT_FALSE(SDL_IsTextInputActive());
}
