#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/render/RenderTestSupport.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyboardFocus.h"
#include "platform/ui/KeyboardWorld.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiFactory.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

// A world that reads the keys left to it.
class KeyWorld : public KeyboardWorld {
  public:
    Vec2 point;
    std::vector<Key> keys;
    Vec2 keyboardPoint() const override { return point; }
    void update() override {
        for (const TextEvent& e : engine().input().textEvents())
            if (e.kind == TextEvent::Kind::kKey) keys.push_back(e.key);
    }
};

class KeyboardFocusTest : public ::testing::Test {
  protected:
    HeadlessStage s;
    SceneObject& canvas = ui::canvas(s.engine, "Canvas");
    std::map<std::string, int> presses;
    KeyboardFocus& focus() { return s.stage.keyboard(); }

    Button& button(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size = {160, 100}) {
        Button& b = ui::button(s.engine, parent, name, nullptr, {0.5f, 0.5f}, position, size);
        b.addHandler([this, name] { ++presses[name]; });
        return b;
    }
    void key(Key k, unsigned modifiers = kModNone) {
        s.engine.input().queueKey(k, modifiers);
        s.engine.step(kFrame);
    }
    std::string focusedName() const {
        SceneObject* o = const_cast<KeyboardFocusTest*>(this)->focus().focused();
        return o ? o->name() : "";
    }
    std::vector<std::string> stopNames() {
        std::vector<std::string> out;
        for (SceneObject* o : focus().stops(s.engine)) out.push_back(o->name());
        return out;
    }
};

}  // namespace

TEST_F(KeyboardFocusTest, TabGoesRoundInReadingOrderAndEnterPresses) {
    // Rows from the top, each from the left, whatever order they were made in; a
    // control a little lower than its neighbour still shares its row.
    button(canvas, "BottomRight", {150, -300});
    button(canvas, "TopRight", {150, 300});
    button(canvas, "TopLeft", {-150, 310});
    button(canvas, "BottomLeft", {-150, -290});
    ui::button(s.engine, canvas, "NoHandler", nullptr, {0.5f, 0.5f}, {0, 0}, {100, 100});
    button(canvas, "Disabled", {0, 100}).setInteractable(false);
    button(canvas, "Hidden", {0, -100}).gameObject().setActive(false);
    s.engine.step(kFrame);
    EXPECT_EQ(stopNames(), (std::vector<std::string>{"TopLeft", "TopRight", "BottomLeft", "BottomRight"}));
    EXPECT_FALSE(focus().ringShown());

    key(Key::kTab);
    EXPECT_EQ(focusedName(), "TopLeft");
    EXPECT_TRUE(focus().ringShown());
    key(Key::kTab);
    key(Key::kTab);
    key(Key::kTab);
    EXPECT_EQ(focusedName(), "BottomRight");
    key(Key::kTab);
    EXPECT_EQ(focusedName(), "TopLeft");
    key(Key::kTab, kModShift);
    EXPECT_EQ(focusedName(), "BottomRight");

    key(Key::kEnter);
    key(Key::kSpace);
    EXPECT_EQ(presses["BottomRight"], 2);
    EXPECT_EQ(presses.size(), 1u);
    // The keys the ring used are gone from the frame.
    s.engine.input().queueKey(Key::kTab);
    s.engine.step(kFrame);
    EXPECT_TRUE(s.engine.input().textEvents().empty());

    // The pointer hides the ring; the focus stays where it was.
    s.engine.input().queueTap(s.display.referenceToScreen({10, 10}));
    s.engine.step(kFrame);
    EXPECT_FALSE(focus().ringShown());
    EXPECT_EQ(focusedName(), "TopLeft");
}

TEST_F(KeyboardFocusTest, ArrowsGoToTheNearestControlThatWay) {
    //   A   B   C
    //       D
    //   E       F
    button(canvas, "A", {-200, 300});
    button(canvas, "B", {0, 300});
    button(canvas, "C", {200, 300});
    button(canvas, "D", {0, 0});
    button(canvas, "E", {-200, -300});
    button(canvas, "F", {200, -300});
    s.engine.step(kFrame);
    key(Key::kDown);  // from nowhere: the first control
    EXPECT_EQ(focusedName(), "A");
    struct Case {
        Key key;
        const char* to;
    } cases[] = {{Key::kRight, "B"},
                 {Key::kDown, "D"},
                 // Two as near: the first in reading order.
                 {Key::kDown, "E"},
                 {Key::kRight, "F"},
                 // Straight up is nearer than up and aside.
                 {Key::kUp, "C"},
                 {Key::kLeft, "B"},
                 {Key::kLeft, "A"},
                 // Nothing further up: back in reading order, round to the last.
                 {Key::kUp, "F"}};
    for (const Case& c : cases) {
        key(c.key);
        EXPECT_EQ(focusedName(), c.to);
    }
}

TEST_F(KeyboardFocusTest, APanelThatCatchesPressesKeepsTheRingInside) {
    button(canvas, "Under", {0, 400});
    SceneObject& panel = ui::stretched(s.engine, canvas, "Panel");
    panel.addComponent<Image>();
    panel.addComponent<Button>();  // the dim: catches presses, does nothing
    button(panel, "Yes", {-120, 0});
    button(panel, "No", {120, 0}).setCancel(true);
    panel.setActive(false);
    s.engine.step(kFrame);
    key(Key::kTab);
    EXPECT_EQ(focusedName(), "Under");

    panel.setActive(true);
    s.engine.step(kFrame);
    // While the keyboard is in use, the ring goes to the first control of the panel.
    EXPECT_EQ(focusedName(), "Yes");
    EXPECT_EQ(stopNames(), (std::vector<std::string>{"Yes", "No"}));
    key(Key::kTab);
    key(Key::kTab);
    EXPECT_EQ(focusedName(), "Yes");

    // The back key nobody took presses the panel's cancel button.
    s.engine.input().queueBack();
    s.engine.step(kFrame);
    EXPECT_EQ(presses["No"], 1);
    EXPECT_FALSE(s.engine.input().backDown());

    // A back key the scene answered is left alone.
    struct TakesBack : Component {
        void update() override {
            if (engine().input().backDown()) engine().input().takeBack();
        }
    };
    panel.addComponent<TakesBack>();
    s.engine.input().queueBack();
    s.engine.step(kFrame);
    EXPECT_EQ(presses["No"], 1);

    panel.setActive(false);
    s.engine.step(kFrame);
    EXPECT_EQ(focusedName(), "Under");
}

// A press that opens a panel over its own control: the ring is not drawn over the
// panel in that frame, and is inside it from the next.
TEST_F(KeyboardFocusTest, NoRingIsDrawnOnAControlAPanelHasJustCovered) {
    Button& under = button(canvas, "Under", {0, 400});
    SceneObject& panel = ui::stretched(s.engine, canvas, "Panel");
    panel.addComponent<Image>();
    panel.addComponent<Button>();
    button(panel, "Yes", {0, -300});
    panel.setActive(false);
    under.addHandler([&panel] { panel.setActive(true); });
    s.engine.step(kFrame);
    key(Key::kTab);
    ASSERT_EQ(focusedName(), "Under");
    // A point on the ring's light band, just left of the control's middle.
    const RectF r = under.gameObject().getComponent<RectTransform>()->screenRect();
    const int x = static_cast<int>(r.x) - 1;
    const int y = static_cast<int>(r.y + r.h / 2);
    const Picture::Rgb ring{0xff, 0xe0, 0x4a};
    ASSERT_EQ(captureAfterFrame(s, canvas).at(x, y), ring) << "the probe is not on the ring";

    s.engine.input().queueKey(Key::kEnter);
    EXPECT_NE(captureAfterFrame(s, canvas).at(x, y), ring);
    EXPECT_EQ(presses["Under"], 1);
    s.engine.step(kFrame);
    EXPECT_EQ(focusedName(), "Yes");
}

TEST_F(KeyboardFocusTest, TogglesFlipAndTextFieldsKeepTheirKeysButUpAndDown) {
    SceneObject& t = ui::rect(s.engine, canvas, "Sound", {0.5f, 0.5f}, {0, 400}, {100, 100});
    t.addComponent<Image>();
    auto& toggle = t.addComponent<Toggle>();
    TextField& name = ui::textField(s.engine, canvas, "Name", nullptr, {0.5f, 0.5f}, {0, 200}, {400, 90});
    TextField& mail = ui::textField(s.engine, canvas, "Mail", nullptr, {0.5f, 0.5f}, {0, 0}, {400, 90});
    TextField::setTabOrder({&name, &mail});
    Button& send = button(canvas, "Send", {0, -200});
    (void)send;
    s.engine.step(kFrame);

    key(Key::kTab);
    key(Key::kSpace);
    EXPECT_TRUE(toggle.isOn());
    key(Key::kDown);
    EXPECT_EQ(focusedName(), "Name");
    EXPECT_TRUE(name.isFocused());

    // Typing, Left, Space and Tab are the field's (Tab goes round its own fields).
    s.engine.input().queueText("ab");
    s.engine.input().queueKey(Key::kLeft);
    s.engine.input().queueKey(Key::kSpace);
    s.engine.input().queueText(" ");
    s.engine.step(kFrame);
    EXPECT_EQ(name.text(), "a b");
    key(Key::kTab);
    EXPECT_TRUE(mail.isFocused());
    EXPECT_EQ(focusedName(), "Mail");
    // Down leaves the field for the next control; Up comes back into it.
    key(Key::kDown);
    EXPECT_FALSE(mail.isFocused());
    EXPECT_EQ(focusedName(), "Send");
    key(Key::kEnter);
    EXPECT_EQ(presses["Send"], 1);
    key(Key::kUp);
    EXPECT_TRUE(mail.isFocused());

    // A field with no next field lets Tab go on to the next control.
    mail.setNext(nullptr);
    name.setNext(nullptr);
    key(Key::kTab);
    EXPECT_FALSE(mail.isFocused());
    EXPECT_EQ(focusedName(), "Send");
}

TEST_F(KeyboardFocusTest, AControlScrolledOutOfViewIsReachedAndScrolledIn) {
    SceneObject& view = ui::rect(s.engine, canvas, "View", {0.5f, 0.5f}, {0, 0}, {400, 400});
    view.addComponent<Image>();
    auto& content = s.engine.createObject("Content", &view).addComponent<RectTransform>();
    content.setSizeDelta({0, 1400});
    for (int i = 0; i < 7; ++i) {
        SceneObject& row = ui::rect(s.engine, content.gameObject(), "Row" + std::to_string(i), {0.5f, 1},
                                    {0, -100.0f - 200.0f * static_cast<float>(i)}, {300, 100});
        row.addComponent<Image>();
        const std::string n = row.name();
        row.addComponent<Button>().addHandler([this, n] { ++presses[n]; });
    }
    auto& sv = view.addComponent<ScrollView>();
    sv.setContent(&content);
    s.engine.step(kFrame);
    EXPECT_EQ(stopNames().size(), 7u);

    for (int i = 0; i < 7; ++i) key(Key::kDown);
    EXPECT_EQ(focusedName(), "Row6");
    s.engine.step(kFrame);
    // Far enough for the row and the ring round it, not to the end: the row's bottom
    // edge is 50 units above the content's.
    EXPECT_LT(sv.verticalNormalizedPosition(), 50.0f / 1000.0f - 1e-3f);
    EXPECT_GT(sv.verticalNormalizedPosition(), 0.0f);
    // It shows whole inside the window now, and a pointer would find it there.
    const RectF v = view.getComponent<RectTransform>()->screenRect();
    const RectF r = s.engine.find("Row6")->getComponent<RectTransform>()->screenRect();
    EXPECT_GE(r.y, v.y + 2.0f);
    EXPECT_LE(r.y + r.h, v.y + v.h - 2.0f);
    key(Key::kSpace);
    EXPECT_EQ(presses["Row6"], 1);
}

// A list under a bar and a corner button (a map under its title and its scroll
// arrow): each control the ring goes to is scrolled clear of both, its ring too.
TEST_F(KeyboardFocusTest, AControlIsScrolledClearOfWhatCoversTheWindowsEdges) {
    SceneObject& view = ui::stretched(s.engine, canvas, "View");
    view.addComponent<Image>();
    auto& content = s.engine.createObject("Content", &view).addComponent<RectTransform>();
    content.setSizeDelta({0, 2800});
    for (int i = 0; i < 12; ++i) {
        SceneObject& row = ui::rect(s.engine, content.gameObject(), "Row" + std::to_string(i), {0.5f, 1},
                                    {0, -250.0f - 200.0f * static_cast<float>(i)}, {700, 100});
        row.addComponent<Image>();
        row.addComponent<Button>().addHandler([] {});
    }
    auto& sv = view.addComponent<ScrollView>();
    sv.setContent(&content);
    ui::rect(s.engine, canvas, "Bar", {0.5f, 1}, {0, -75}, {720, 150}).addComponent<Image>();
    Button& down = ui::button(s.engine, canvas, "Down", nullptr, {1, 0}, {-70, 80}, {100, 100});
    down.addHandler([] {});
    s.engine.step(kFrame);
    const RectF bar = s.engine.find("Bar")->getComponent<RectTransform>()->screenRect();
    const RectF corner = down.gameObject().getComponent<RectTransform>()->screenRect();
    ASSERT_GT(corner.y, 0.0f);

    auto clear = [&](const std::string& name) {
        SCOPED_TRACE(name);
        ASSERT_EQ(focusedName(), name);
        const RectF r = s.engine.find(name)->getComponent<RectTransform>()->screenRect();
        EXPECT_GE(r.y - 4.0f, bar.y + bar.h);
        EXPECT_LE(r.y + r.h + 4.0f, corner.y);
    };
    key(Key::kTab);
    clear("Row0");
    for (int i = 1; i < 12; ++i) {
        key(Key::kDown);
        clear("Row" + std::to_string(i));
    }
    for (int i = 10; i >= 0; --i) {
        key(Key::kUp);
        clear("Row" + std::to_string(i));
    }
}

TEST_F(KeyboardFocusTest, TheWorldTakesTheArrowsUntilAPanelCoversIt) {
    SceneObject& o = s.engine.createObject("Board");
    auto& world = o.addComponent<KeyWorld>();
    world.point = s.display.referenceToScreen({360, 800});
    button(canvas, "Pause", {280, 560}, {100, 100});
    SceneObject& panel = ui::stretched(s.engine, canvas, "Panel");
    panel.addComponent<Image>();
    button(panel, "Resume", {0, 0});
    panel.setActive(false);
    s.engine.step(kFrame);

    key(Key::kLeft);
    key(Key::kSpace);
    EXPECT_TRUE(focus().worldFocused());
    EXPECT_EQ(world.keys, (std::vector<Key>{Key::kLeft, Key::kSpace}));
    // Tab goes from the world to the controls and round to the world again.
    key(Key::kTab);
    EXPECT_EQ(focusedName(), "Pause");
    key(Key::kTab);
    EXPECT_TRUE(focus().worldFocused());
    // With nothing below the control, Down goes on to the world; the ring took the key.
    key(Key::kTab);
    key(Key::kDown);
    EXPECT_TRUE(focus().worldFocused());
    EXPECT_EQ(world.keys.size(), 2u);

    panel.setActive(true);
    s.engine.step(kFrame);
    key(Key::kDown);
    EXPECT_FALSE(focus().worldFocused());
    EXPECT_EQ(world.keys.size(), 2u);
    key(Key::kEnter);
    EXPECT_EQ(presses["Resume"], 1);
    panel.setActive(false);
    s.engine.step(kFrame);
    EXPECT_TRUE(focus().worldFocused());
}

// A level's board comes after its countdown: a ring that fell on a control only
// because its own control went away gives the keys to the world once there is one;
// one the player put on a control stays there.
TEST_F(KeyboardFocusTest, ARingThatFellOnAControlGivesTheKeysToAWorldThatComesLater) {
    Button& play = button(canvas, "Play", {0, 0});
    button(canvas, "Pause", {280, 560}, {100, 100});
    s.engine.step(kFrame);
    for (int i = 0; i < 3 && focusedName() != "Play"; ++i) key(Key::kTab);
    ASSERT_EQ(focusedName(), "Play");
    s.engine.destroy(play.gameObject());  // the scene moves on under the ring
    s.engine.step(kFrame);
    s.engine.step(kFrame);
    EXPECT_EQ(focusedName(), "Pause");

    SceneObject& o = s.engine.createObject("Board");
    auto& world = o.addComponent<KeyWorld>();
    world.point = s.display.referenceToScreen({360, 800});
    s.engine.step(kFrame);
    key(Key::kLeft);
    EXPECT_TRUE(focus().worldFocused());
    EXPECT_EQ(world.keys, (std::vector<Key>{Key::kLeft}));
    key(Key::kTab);
    EXPECT_EQ(focusedName(), "Pause");
    s.engine.step(kFrame);
    EXPECT_EQ(focusedName(), "Pause");
}
