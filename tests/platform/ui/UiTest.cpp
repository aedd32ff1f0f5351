#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/Collider2D.h"
#include "platform/render/Physics2D.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiLayout.h"

using namespace engine;

// SDL keeps the error text of the main thread in thread-local storage that is
// never freed when the main thread ends; that is SDL's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\n"; }

namespace {

// Counts the board taps the world sees.
class TapCounter : public Component {
  public:
    int taps = 0;
    void update() override {
        if (engine().input().pointerDown()) ++taps;
    }
};

// The reference screen is 720 x 1280; a 180 x 320 window is a quarter of it.
Vec2 screenOf(const HeadlessStage& s, Vec2 reference) { return s.display.referenceToScreen(reference); }

}  // namespace

TEST(UiSystem, APressOnAControlDoesNotReachTheBoard) {
    HeadlessStage s;
    SceneObject& cam = s.engine.createObject("cam");
    cam.addComponent<Camera>().setOrthographicSize(5);
    SceneObject& world = s.engine.createObject("piece");
    world.addComponent<BoxCollider2D>(Vec2{20, 20});
    auto& counter = world.addComponent<TapCounter>();
    SceneObject& canvas = ui::canvas(s.engine, "Canvas");
    int presses = 0;
    Button& b = ui::button(s.engine, canvas, "Pause", nullptr, {0.5f, 0.5f}, {0, 0}, {200, 100});
    b.addHandler([&] { ++presses; });
    s.engine.step(1.0f / 60);

    s.engine.input().queueTap(screenOf(s, {360, 640}));  // on the button
    s.engine.step(1.0f / 60);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(counter.taps, 0);

    s.engine.input().queueTap(screenOf(s, {360, 200}));  // beside it: the board's
    s.engine.step(1.0f / 60);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(counter.taps, 1);

    // A disabled button still takes the press, and calls nothing.
    b.setInteractable(false);
    s.engine.input().queueTap(screenOf(s, {360, 640}));
    s.engine.step(1.0f / 60);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(counter.taps, 1);

    // A press that slides off the button before it ends calls nothing.
    b.setInteractable(true);
    s.engine.input().queuePointerDown(screenOf(s, {360, 640}));
    s.engine.step(1.0f / 60);
    s.engine.input().queuePointerUp(screenOf(s, {360, 100}));
    s.engine.step(1.0f / 60);
    EXPECT_EQ(presses, 1);

    // A hidden button takes nothing.
    b.gameObject().setActive(false);
    s.engine.input().queueTap(screenOf(s, {360, 640}));
    s.engine.step(1.0f / 60);
    EXPECT_EQ(counter.taps, 2);
}

TEST(UiSystem, TextIsNotInTheWayButAPanelIs) {
    HeadlessStage s;
    SceneObject& world = s.engine.createObject("board");
    auto& counter = world.addComponent<TapCounter>();
    SceneObject& canvas = ui::canvas(s.engine, "Canvas");
    ui::text(s.engine, canvas, "Score", "Score 10", 40, {0.5f, 0.5f}, {0, 300}, {400, 80});
    ui::image(s.engine, canvas, "Panel", nullptr, {0.5f, 0.5f}, {0, -300}, {400, 200});
    s.engine.step(1.0f / 60);
    s.engine.input().queueTap(screenOf(s, {360, 340}));  // on the text
    s.engine.step(1.0f / 60);
    EXPECT_EQ(counter.taps, 1);
    s.engine.input().queueTap(screenOf(s, {360, 940}));  // on the panel
    s.engine.step(1.0f / 60);
    EXPECT_EQ(counter.taps, 1);
}

TEST(Toggle, FlipsOnAPressAndTellsItsHandlers) {
    HeadlessStage s;
    SceneObject& canvas = ui::canvas(s.engine, "Canvas");
    SceneObject& t = ui::rect(s.engine, canvas, "Toggle", {0.5f, 0.5f}, {0, 0}, {100, 100});
    t.addComponent<Image>();
    SceneObject& check = ui::rect(s.engine, t, "Check", {0.5f, 0.5f}, {0, 0}, {50, 50});
    auto& toggle = t.addComponent<Toggle>();
    toggle.setCheck(&check);
    std::vector<bool> heard;
    toggle.addHandler([&](bool on) { heard.push_back(on); });
    EXPECT_FALSE(check.activeSelf());
    s.engine.input().queueTap(screenOf(s, {360, 640}));
    s.engine.step(1.0f / 60);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(check.activeSelf());
    toggle.setIsOn(false, false);  // quietly
    toggle.setIsOn(false);         // no change, no call
    EXPECT_EQ(heard, std::vector<bool>{true});
}

TEST(LayoutGroup, PlacesChildrenAndFitsTheContentAtOnce) {
    HeadlessStage s;
    SceneObject& canvas = ui::canvas(s.engine, "Canvas");
    SceneObject& list = ui::rect(s.engine, canvas, "List", {0.5f, 1}, {0, -200}, {400, 10});
    auto& v = list.addComponent<VerticalLayoutGroup>();
    v.spacing = 10;
    v.padding = {5, 5, 20, 20};
    v.fitHeight = true;
    std::vector<RectTransform*> rows;
    for (int i = 0; i < 3; ++i) {
        auto& r = s.engine.createObject("row", &list).addComponent<RectTransform>();
        r.setSizeDelta({100, 50});
        rows.push_back(&r);
    }
    UiLayout::refresh(list);
    auto* lr = list.getComponent<RectTransform>();
    EXPECT_FLOAT_EQ(lr->size().y, 20 + 3 * 50 + 2 * 10 + 20);
    const RectF top = lr->canvasRect();
    EXPECT_FLOAT_EQ(rows[0]->canvasRect().y + 50, top.y + top.h - 20);  // below the top padding
    EXPECT_FLOAT_EQ(rows[1]->canvasRect().y, rows[0]->canvasRect().y - 60);
    EXPECT_FLOAT_EQ(rows[2]->canvasRect().w, 390);  // inner width

    SceneObject& gridObj = ui::rect(s.engine, canvas, "Grid", {0.5f, 0.5f}, {0, 0}, {330, 300});
    auto& g = gridObj.addComponent<GridLayoutGroup>();
    g.cellSize = {100, 100};
    g.spacing = {10, 10};
    g.centre = false;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 4; ++i) cells.push_back(&s.engine.createObject("c", &gridObj).addComponent<RectTransform>());
    UiLayout::refresh(gridObj);
    EXPECT_FLOAT_EQ(cells[2]->canvasRect().x - cells[0]->canvasRect().x, 220);  // three to a row
    EXPECT_FLOAT_EQ(cells[0]->canvasRect().y - cells[3]->canvasRect().y, 110);  // the fourth wraps
}

// A card's column whose rows come and go: a row of shown items centred on those
// shown, a row with nothing shown taking no room, and the column fitting around both.
TEST(LayoutGroup, ARowCentresWhatItShowsAndAnEmptyRowTakesNoRoomInAColumn) {
    HeadlessStage s;
    SceneObject& canvas = ui::canvas(s.engine, "Canvas");
    SceneObject& card = ui::rect(s.engine, canvas, "Card", {0.5f, 0.5f}, {0, 0}, {600, 10});
    auto& column = card.addComponent<VerticalLayoutGroup>();
    column.controlChildWidth = false;
    column.spacing = 20;
    column.fitHeight = true;
    auto row = [&](const char* name) -> SceneObject& {
        SceneObject& r = ui::rect(s.engine, card, name, {0.5f, 1}, {0, 0}, {500, 0});
        auto& h = r.addComponent<HorizontalLayoutGroup>();
        h.spacing = 40;
        h.fitHeight = true;
        return r;
    };
    SceneObject& buttons = row("Buttons");
    std::vector<SceneObject*> items;
    for (int i = 0; i < 3; ++i) items.push_back(&ui::rect(s.engine, buttons, "b", {0.5f, 0.5f}, {0, 0}, {100, 80}));
    SceneObject& goals = row("Goals");  // nothing shown in it
    ui::rect(s.engine, goals, "g", {0.5f, 0.5f}, {0, 0}, {90, 90}).setActive(false);
    SceneObject& last = ui::rect(s.engine, card, "Last", {0.5f, 1}, {0, 0}, {300, 50});
    auto centreX = [](SceneObject& o) {
        const RectF r = o.getComponent<RectTransform>()->canvasRect();
        return r.x + r.w / 2;
    };

    UiLayout::refresh(card);
    EXPECT_FLOAT_EQ(card.getComponent<RectTransform>()->size().y, 80 + 20 + 50);
    EXPECT_FLOAT_EQ(centreX(*items[1]), 360);
    EXPECT_FLOAT_EQ(centreX(*items[2]) - centreX(*items[0]), 2 * 140);
    const RectF b = buttons.getComponent<RectTransform>()->canvasRect();
    EXPECT_FLOAT_EQ(last.getComponent<RectTransform>()->canvasRect().y + 50 + 20, b.y) << "the empty row is skipped";

    // One item hidden: the two left are centred; a goal shown: its row takes its place.
    items[1]->setActive(false);
    goals.findChild("g")->setActive(true);
    UiLayout::refresh(card);
    EXPECT_FLOAT_EQ((centreX(*items[0]) + centreX(*items[2])) / 2, 360);
    EXPECT_FLOAT_EQ(centreX(*items[2]) - centreX(*items[0]), 140);
    EXPECT_FLOAT_EQ(card.getComponent<RectTransform>()->size().y, 80 + 20 + 90 + 20 + 50);
}

TEST(ScrollView, WheelAndDragMoveTheContentAndTheBar) {
    HeadlessStage s;
    SceneObject& canvas = ui::canvas(s.engine, "Canvas");
    SceneObject& view = ui::rect(s.engine, canvas, "View", {0.5f, 0.5f}, {0, 0}, {400, 400});
    view.addComponent<Image>();
    auto& content = s.engine.createObject("Content", &view).addComponent<RectTransform>();
    content.setSizeDelta({0, 1400});  // 1000 units to travel
    SceneObject& row = ui::rect(s.engine, content.gameObject(), "Row", {0.5f, 1}, {0, -100}, {300, 100});
    int rowPresses = 0;
    row.addComponent<Image>();
    row.addComponent<Button>().addHandler([&] { ++rowPresses; });
    SceneObject& barObj = ui::rect(s.engine, canvas, "Bar", {0.5f, 0.5f}, {220, 0}, {20, 400});
    auto& bar = barObj.addComponent<ScrollBar>();
    auto& sv = view.addComponent<ScrollView>();
    sv.setContent(&content);
    sv.setVerticalScrollBar(&bar);
    s.engine.step(1.0f / 60);
    EXPECT_FLOAT_EQ(bar.value(), 1.0f);
    EXPECT_NEAR(bar.size(), 400.0f / 1400.0f, 1e-5f);

    s.engine.input().queuePointerMove(screenOf(s, {360, 640}));
    s.engine.input().queueWheel(-1);  // one notch down the list
    s.engine.step(1.0f / 60);
    EXPECT_NEAR(sv.verticalNormalizedPosition(), 1.0f - 80.0f / 1000.0f, 1e-5f);
    EXPECT_FLOAT_EQ(bar.value(), sv.verticalNormalizedPosition());

    // A drag that starts on a row scrolls and does not press the row.
    const float before = sv.verticalNormalizedPosition();
    s.engine.input().queuePointerDown(screenOf(s, {360, 560}));
    s.engine.step(1.0f / 60);
    s.engine.input().queuePointerMove(screenOf(s, {360, 460}));
    s.engine.step(1.0f / 60);
    s.engine.input().queuePointerUp(screenOf(s, {360, 460}));
    s.engine.step(1.0f / 60);
    EXPECT_EQ(rowPresses, 0);
    EXPECT_LT(sv.verticalNormalizedPosition(), before);

    bar.setValue(0.0f);  // the bar drives the view
    s.engine.step(1.0f / 60);
    EXPECT_FLOAT_EQ(sv.verticalNormalizedPosition(), 0.0f);
    EXPECT_NEAR(content.anchoredPosition().y, 1000.0f, 1e-3f);
}

TEST(RectTransform, OffsetsAndAnchors) {
    HeadlessStage s;
    SceneObject& canvas = ui::canvas(s.engine, "Canvas");
    SceneObject& o = ui::stretched(s.engine, canvas, "Text", 15, 10, 20, 30);
    auto* r = o.getComponent<RectTransform>();
    EXPECT_EQ(r->offsetMin(), (Vec2{15, 10}));
    EXPECT_EQ(r->offsetMax(), (Vec2{-20, -30}));
    r->setOffsetMin({40, 10});
    EXPECT_EQ(r->offsetMin(), (Vec2{40, 10}));
    EXPECT_EQ(r->offsetMax(), (Vec2{-20, -30}));
    UiLayout::refresh(o);
    EXPECT_FLOAT_EQ(r->canvasRect().x, 40);
    EXPECT_FLOAT_EQ(r->canvasRect().w, 720 - 60);
}

TEST(ScreenCapture, DrawsFillsAndText) {
    HeadlessStage s(360, 640);  // half the reference screen
    SceneObject& cam = s.engine.createObject("cam");
    cam.addComponent<Camera>().setBackgroundColor(Color::black());
    SceneObject& canvas = ui::canvas(s.engine, "Canvas");
    // A half-filled bar from x 160 to 560 (reference): filled up to 360.
    Image& bar = ui::image(s.engine, canvas, "Bar", nullptr, {0.5f, 0.5f}, {0, 300}, {400, 100});
    bar.setColor(Color::hex(0x0000ff));
    bar.setType(Image::Type::kFilled);
    bar.setFillAmount(0.5f);
    // A radial quarter from the top, clockwise: the upper-right quarter.
    Image& clock = ui::image(s.engine, canvas, "Clock", nullptr, {0.5f, 0.5f}, {0, 0}, {200, 200});
    clock.setColor(Color::hex(0xff0000));
    clock.setType(Image::Type::kFilled);
    clock.setFillMethod(Image::FillMethod::kRadial360);
    clock.setFillOrigin(2);
    clock.setFillAmount(0.25f);
    Text& t = ui::text(s.engine, canvas, "Label", "Score 120", 60, {0.5f, 0.5f}, {0, -300}, {600, 100});
    t.setColor(Color::white());
    Picture p = captureAfterFrame(s, cam);
    ASSERT_EQ(p.width, 360);
    // Bar: pixels are half the reference units; centre line at reference y 340.
    EXPECT_EQ(p.at(100, 170), (Picture::Rgb{0, 0, 255}));
    EXPECT_EQ(p.at(176, 170), (Picture::Rgb{0, 0, 255}));
    EXPECT_EQ(p.at(184, 170), (Picture::Rgb{0, 0, 0}));
    EXPECT_EQ(p.at(250, 170), (Picture::Rgb{0, 0, 0}));
    // Clock centred at (180, 320), 100 px across.
    EXPECT_EQ(p.at(210, 290), (Picture::Rgb{255, 0, 0}));  // upper right
    EXPECT_EQ(p.at(150, 290), (Picture::Rgb{0, 0, 0}));    // upper left
    EXPECT_EQ(p.at(210, 350), (Picture::Rgb{0, 0, 0}));    // lower right
    // Text: some bright pixels in its rectangle (reference y 890..990), none far from it.
    int bright = 0;
    for (int y = 445; y < 495; ++y)
        for (int x = 30; x < 330; ++x) bright += p.at(x, y).r > 200 ? 1 : 0;
    EXPECT_GT(bright, 100);
    EXPECT_LT(bright, 300 * 50 / 2);
}

TEST(Text, BreaksLinesAndReadsRichTags) {
    HeadlessStage s;
    SceneObject& canvas = ui::canvas(s.engine, "Canvas");
    Text& plain = ui::text(s.engine, canvas, "T", "one two three four five six", 30, {0.5f, 0.5f}, {0, 0}, {200, 50});
    const Vec2 one = plain.preferredSize(0);
    const Vec2 wrapped = plain.preferredSize(200);
    EXPECT_GT(wrapped.y, one.y * 2);
    EXPECT_LE(wrapped.x, 200);
    plain.setText("a\nb");
    EXPECT_GT(plain.preferredSize(0).y, one.y * 1.5f);
    auto& rich = canvas.addComponent<RichText>("<b>Gold</b> <color=#ffcc00>100</color> <size=10>x</size> <q>", 30);
    EXPECT_EQ(rich.plainText(), "Gold 100 x <q>");
}

// A label emptied (a countdown that ended) lets go of the picture of what it said,
// and makes one again for what it says next.
TEST(Text, AnEmptiedLabelHoldsNoPicture) {
    HeadlessStage s(360, 640);
    SceneObject& cam = s.engine.createObject("cam");
    cam.addComponent<Camera>().setBackgroundColor(Color::black());
    SceneObject& canvas = ui::canvas(s.engine, "Canvas");
    Text& t = ui::text(s.engine, canvas, "Count", "3", 120, {0.5f, 0.5f}, {0, 0}, {200, 200});
    t.setColor(Color::white());
    captureAfterFrame(s, cam);
    EXPECT_GT(t.rasterWidth() * t.rasterHeight(), 0);
    t.setText("");
    Picture blank = captureAfterFrame(s, cam);
    EXPECT_EQ(t.rasterWidth() * t.rasterHeight(), 0);
    int lit = 0;
    for (int y = 0; y < blank.height; ++y)
        for (int x = 0; x < blank.width; ++x) lit += blank.at(x, y).r > 128;
    EXPECT_EQ(lit, 0);
    t.setText("2");
    captureAfterFrame(s, cam);
    EXPECT_GT(t.rasterWidth() * t.rasterHeight(), 0);
}

TEST(Text, ALongerTextShrinksIntoItsBoxInsteadOfSpilling) {
    // The box spans reference x 260..460 and y 600..680 (pixels: half of that).
    // Bright pixels outside it would be text that spilled.
    struct Case {
        const char* text;
        bool wrap;
    };
    const Case cases[] = {{"Geschwindigkeitsbegrenzung", true},         // one word wider than the box
                          {"one two three four five six seven", true},  // more lines than the box holds
                          {"Wiederholen bitte jetzt", false}};          // one line, too wide
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HeadlessStage s(360, 640);
        SceneObject& cam = s.engine.createObject("cam");
        cam.addComponent<Camera>().setBackgroundColor(Color::black());
        SceneObject& canvas = ui::canvas(s.engine, "Canvas");
        Text& t = ui::text(s.engine, canvas, "Label", c.text, 40, {0.5f, 0.5f}, {0, 0}, {200, 80});
        t.setColor(Color::white());
        t.setWrap(c.wrap);
        Picture p = captureAfterFrame(s, cam);
        int inside = 0, outside = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                if (p.at(x, y).r < 128) continue;
                const bool in = x >= 129 && x <= 231 && y >= 299 && y <= 341;
                (in ? inside : outside) += 1;
            }
        }
        EXPECT_GT(inside, 50);
        EXPECT_EQ(outside, 0);
    }
}
