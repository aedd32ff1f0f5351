/*
 * Builds two scenes in code: a splash with a hint, and a demo with a tappable candy board under a
 * layer of sample widgets. buildDemoScene makes the world first, then the canvas with the status
 * bar, the bottom bar, the hidden widgets panel and a message that slides in. The board reacts
 * through DemoBoard, which finds the tapped piece by its collider and tag, so the pieces made in
 * buildWorld must carry what it looks for. The status bar shows fixed sample values, with no game
 * state behind them. Missing art or sound is tolerated: art is reported in the log, and a sound
 * that fails to load is left out.
 */
#include "game/scenes/DemoScene.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/board/BoardGeometry.h"
#include "game/state/CandyKinds.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Collider2D.h"
#include "platform/render/Physics2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Tween.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiFactory.h"

namespace game {

namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

// Takes the full resource path. Missing art is logged and comes back as null, so code that uses
// the sprite itself has to check it first, as buildHud does.
std::shared_ptr<engine::Sprite> artAt(engine::Engine& e, const std::string& path) {
    auto s = e.resources().get<engine::Sprite>(path);
    if (!s) engine::Log::warning("demo: no art " + path);
    return s;
}

// For art named relative to the art folder. The candy kinds store whole resource paths, so their
// sprites and bursts go to artAt directly; passing them through here would double the prefix.
std::shared_ptr<engine::Sprite> art(engine::Engine& e, const std::string& path) { return artAt(e, "art/" + path); }

// The bursts of the candy kinds, each once.
std::vector<std::string> bursts() {
    std::vector<std::string> out;
    for (const CandyKind& k : CandyKinds::kAll) {
        // Kinds can share a burst, hence the search before adding. The list keeps the order in
        // which the bursts first appear in kAll, which decides the cell each gets in buildWorld.
        if (std::find(out.begin(), out.end(), k.burstSprite) == out.end()) out.emplace_back(k.burstSprite);
    }
    return out;
}

// Keys are pairs of time and value. The burst swells from 0.45 to full size in 0.18 s and on to
// 1.2 at 0.45 s, while it stays nearly opaque until 0.2 s and is gone at 0.45 s. The board's
// standing bursts loop; a tapped one plays once.
engine::AnimationClip burstClip(bool loop) {
    engine::AnimationClip c;
    c.scale = {{0.0f, 0.45f}, {0.18f, 1.0f}, {0.45f, 1.2f}};
    c.alpha = {{0.0f, 1.0f}, {0.2f, 0.95f}, {0.45f, 0.0f}};
    c.loop = loop;
    return c;
}

// Returns the clip already in the resources, or loads it from the asset folder and registers it
// under its key, so the next call finds it there. A failed load yields null and registers nothing,
// so callers must check the result and a later call tries again.
std::shared_ptr<engine::AudioClip> sound(engine::Engine& e, const std::string& name) {
    const std::string key = "sound/" + name;
    if (auto c = e.resources().get<engine::AudioClip>(key)) return c;
    try {
        auto c = engine::AudioClip::load(engine::AudioClip::fileFor(e.resources().assetFolder() + "/sound/" + name));
        e.resources().add(key, c);
        return c;
    } catch (const std::exception&) {
        return nullptr;  // a silent demo is still a demo
    }
}

// Taps on the board: the tapped candy pulses and a burst of its colour goes off.
class DemoBoard : public engine::Component {
  public:
    void update() override {
        engine::Input& in = engine().input();
        if (!in.pointerDown()) return;
        engine::Camera* cam = engine::Camera::main();
        if (!cam) return;
        // The pointer is in screen coordinates while the colliders are in the world, so the
        // position is converted before the query.
        const Vec3 w = cam->screenToWorldPoint(in.pointerPosition());
        engine::Collider2D* hit = engine::Physics2D::overlapPoint(engine(), {w.x, w.y});
        // Only the candies carry this tag; a tap on anything else ends here.
        if (!hit || !hit->gameObject().compareTag("keo")) return;
        engine::SceneObject& piece = hit->gameObject();
        if (auto* a = piece.getComponentInChildren<engine::Animator>()) a->play("Scale");
        // The kind is found from the name of the sprite shown, not from data stored on the piece.
        // A sprite that belongs to no kind still pulses, but makes no burst and no sound.
        const CandyKind* kind = CandyKinds::named(piece.getComponent<engine::SpriteRenderer>()->sprite()->name());
        if (!kind) return;
        engine::SceneObject& fx = engine().createObject("burst");
        fx.transform().setPosition(piece.transform().position());
        fx.transform().setLocalScale({0.5f, 0.5f, 1});
        // Layer 10 puts the burst over the candies, which are created without a layer of their
        // own.
        fx.addComponent<engine::SpriteRenderer>(artAt(engine(), std::string(kind->burstSprite)), 10);
        fx.addComponent<engine::Animator>().addState("Burst", burstClip(false));
        fx.getComponent<engine::Animator>()->play("Burst");
        // The clip ends at 0.45 s, so half a second lets it fade out fully before the object goes.
        // Lengthening the clip means raising this too.
        engine().destroy(fx, 0.5f);
        if (auto* eat = gameObject().getComponent<engine::AudioSource>()) eat->play();
    }
};

void buildWorld(engine::Engine& e) {
    engine::SceneObject& camObj = e.createObject("Main Camera");
    camObj.setTag("MainCamera");
    auto& cam = camObj.addComponent<engine::Camera>();
    cam.setBackgroundColor(Color::hex(0x3a1f5c));
    // Framing comes before the reads below: the background takes its place and size from the
    // camera's position and orthographic size, which must already fit the board.
    cam.frame(BoardGeometry::cells(), BoardGeometry::onScreen());
    const Vec3 c = camObj.transform().position();
    // The orthographic size is half the height of the view, and the width follows from the 720 by
    // 1280 screen. A size of 8, for example, gives a height of 16 and a width of 9.
    const float viewH = cam.orthographicSize() * 2, viewW = viewH * 720.0f / 1280.0f;

    engine::SceneObject& bg = e.createObject("Background");
    bg.addComponent<engine::SpriteRenderer>(art(e, "ui/mapBackground"), -100);
    bg.transform().setLocalPosition({c.x, c.y, 0});
    // Both axes get the width of the view, so the art keeps its own proportions and fills the
    // screen from side to side.
    bg.transform().setLocalScale({viewW, viewW, 1});

    using BoardGeometry::cellCentre;
    constexpr float kPitch = BoardGeometry::kPitch, kScale = BoardGeometry::kCellSize;
    constexpr int kRows = BoardGeometry::kRows, kColumns = BoardGeometry::kColumns;
    engine::SceneObject& frame = e.createObject("BoardFrame");
    frame.addComponent<engine::SpriteRenderer>(art(e, "ui/boardFrame"), -10);
    // Row 4, column 3 is the middle cell of nine rows by seven columns; with other counts the
    // frame would sit off centre. The 0.22 added to its size below leaves a margin of 0.11 on each
    // side of the cells.
    const Vec2 middle = cellCentre(4, 3);
    frame.transform().setLocalPosition({middle.x, middle.y, 0});
    // The frame's art is as tall as it is wide times 768 / 608; it hugs the cells.
    frame.transform().setLocalScale({kColumns * kPitch + 0.22f, (kRows * kPitch + 0.22f) * 608.0f / 768.0f, 1});

    engine::SceneObject& board = e.createObject("Board");
    board.addComponent<DemoBoard>();
    // The source exists only when the clip loaded. DemoBoard looks for it at each tap, so without
    // it the board works silently.
    if (auto eat = sound(e, "Eat")) board.addComponent<engine::AudioSource>(eat);
    for (int r = 0; r < kRows; ++r) {
        // The index is twice the row plus the column plus a random multiple of 3, wrapped to the
        // number of kinds. Row 2, column 3 with a random 1 gives 4 + 3 + 3 = 10 before wrapping.
        // The wrap keeps it a valid index into kAll if kinds are added or removed.
        for (int col = 0; col < kColumns; ++col) {
            // Every kind on every row, shuffled by the seeded random range.
            const int kind = (r * 2 + col + e.random().range(0, 2) * 3) % static_cast<int>(CandyKinds::kAll.size());
            engine::SceneObject& p = e.createObject("dau " + std::to_string(r) + "_" + std::to_string(col));
            // DemoBoard depends on the tag, the collider and the "Scale" state given here: without
            // the first two a tap misses the piece, and the state's name must match the one it
            // plays.
            p.setTag("keo");
            p.addComponent<engine::SpriteRenderer>(artAt(e, std::string(CandyKinds::kAll[kind].sprite)));
            p.addComponent<engine::BoxCollider2D>(Vec2{1, 1});
            p.addComponent<engine::Animator>().addState("Scale", engine::AnimationClip::pulse());
            p.transform().setLocalScale({kScale, kScale, kScale});
            const Vec2 at = cellCentre(r, col);
            p.transform().setLocalPosition({at.x, at.y, 0});
        }
    }
    // The four bursts, going off again and again over four cells.
    const std::array<Vec2, 4> cells{Vec2{1, 6}, Vec2{5, 6}, Vec2{1, 2}, Vec2{5, 2}};
    const std::vector<std::string> kinds = bursts();
    // Stops at the shorter of the two lists, so a fifth burst would not be shown and fewer than
    // four leave cells without one.
    for (std::size_t i = 0; i < kinds.size() && i < cells.size(); ++i) {
        // The object is named after the last part of the path. Without a slash rfind gives npos,
        // and adding 1 wraps to 0, so the whole string is used.
        engine::SceneObject& fx = e.createObject(kinds[i].substr(kinds[i].rfind('/') + 1));
        // The cells are written column first, while cellCentre takes the row first: {1, 6} becomes
        // cellCentre(6, 1).
        const Vec2 at = cellCentre(static_cast<int>(cells[i].y), static_cast<int>(cells[i].x));
        fx.transform().setLocalPosition({at.x, at.y, 0});
        fx.transform().setLocalScale({0.5f, 0.5f, 1});
        fx.addComponent<engine::SpriteRenderer>(artAt(e, kinds[i]), 10);
        auto& anim = fx.addComponent<engine::Animator>();
        anim.addState("Burst", burstClip(true));
        anim.play("Burst");
    }
}

// A round button with an icon at 55 percent of its size, 66 for a button of 120. The icon ignores
// raycasts so that a press on it reaches the button. The caller attaches the handler to the Button
// on the returned object.
engine::SceneObject& iconButton(engine::Engine& e, engine::SceneObject& parent, const std::string& name,
                                const std::string& icon, Vec2 anchor, Vec2 pos, float size) {
    engine::Button& b = engine::ui::button(e, parent, name, art(e, "ui/buttonRound"), anchor, pos, {size, size});
    b.setStateSprites(art(e, "ui/buttonRoundSelected"), art(e, "ui/buttonRoundDisabled"));
    engine::ui::image(e, b.gameObject(), "Icon", art(e, "ui/" + icon), {0.5f, 0.5f}, {0, 4},
                      {size * 0.55f, size * 0.55f})
        .setRaycastTarget(false);
    return b.gameObject();
}

engine::SceneObject& buildHud(engine::Engine& e, engine::SceneObject& canvas) {
    using engine::ui::image;
    using engine::ui::text;
    auto& hud = image(e, canvas, "Hud", art(e, "ui/panel"), {0.5f, 1}, {0, -134}, {690, 230});
    hud.setType(engine::Image::Type::kSliced);
    auto panel = hud.sprite();
    // The border belongs to the sprite, not to this image. The widgets panel and the message slice
    // the same art without setting a border, so they count on buildHud having run before them. The
    // sprite is null when the art is missing.
    if (panel) panel->setBorder({90, 90, 90, 90});
    hud.setSliceScale(0.6f);
    auto& score = text(e, hud.gameObject(), "txtScore", "Score 1250", 40, {0, 0.5f}, {175, 38}, {300, 60},
                       engine::TextAnchor::kMiddleLeft);
    score.setFontStyle(engine::kFontBold);
    score.setOutline(3);
    score.gameObject().getComponent<engine::RectTransform>()->setPivot({0.5f, 0.5f});
    auto& target = e.createObject("Target", &hud.gameObject()).addComponent<engine::RectTransform>();
    target.place({0, 0.5f}, {175, -34}, {300, 56});
    // This label needs markup for the coloured number, so it is put together by hand as RichText
    // instead of through the text helper used for the plain labels.
    auto& rich = target.gameObject().addComponent<engine::RichText>("Target: <b><color=#ffe14d>3000</color></b>", 32);
    rich.setAlignment(engine::TextAnchor::kMiddleLeft);
    rich.setOutline(2.5f);
    // The clock: a ring that empties as the level runs out.
    auto& ring =
        image(e, hud.gameObject(), "ClockRing", art(e, "ui/buttonRoundSelected"), {1, 0.5f}, {-90, 0}, {130, 130});
    ring.setType(engine::Image::Type::kFilled);
    ring.setFillMethod(engine::Image::FillMethod::kRadial360);
    ring.setFillOrigin(2);
    // A fixed sample, like the 65 inside the ring; nothing here counts down or ties the two
    // together.
    ring.setFillAmount(0.72f);
    auto& timer = text(e, ring.gameObject(), "txtTimer", "65", 44, {0.5f, 0.5f}, {0, 4}, {120, 60});
    timer.setFontStyle(engine::kFontBold);
    timer.setOutline(3);
    // The collection goals.
    for (int i = 0; i < 2; ++i) {
        auto& goal = e.createObject(i == 0 ? "Keo1" : "Keo2", &hud.gameObject()).addComponent<engine::RectTransform>();
        // The goals land at x = 10 and x = 140. They are 120 wide, which leaves 10 between them.
        goal.place({0.5f, 0.5f}, {70.0f + static_cast<float>(i) * 130.0f - 60.0f, 0}, {120, 150});
        image(e, goal.gameObject(), "Image", art(e, i == 0 ? "candy/Dau" : "candy/Tao"), {0.5f, 1}, {0, -45}, {86, 86})
            .setPreserveAspect(true);
        auto& t = text(e, goal.gameObject(), "Text", i == 0 ? "4/20" : "11/15", 30, {0.5f, 0}, {0, 24}, {120, 40});
        t.setFontStyle(engine::kFontBold);
        t.setOutline(2.5f);
    }
    return hud.gameObject();
}

void buildWidgetsPanel(engine::Engine& e, engine::SceneObject& canvas, engine::SceneObject& panelRoot) {
    using engine::ui::image;
    using engine::ui::text;
    // The dimmed backdrop blocks nothing by itself; the panel's controls take presses.
    auto& dim = panelRoot.addComponent<engine::Image>();
    dim.setColor({0.05f, 0.0f, 0.12f, 0.6f});
    auto& panel = image(e, panelRoot, "Panel", art(e, "ui/panel"), {0.5f, 0.5f}, {0, 0}, {680, 1180});
    panel.setType(engine::Image::Type::kSliced);
    panel.setSliceScale(0.8f);
    engine::SceneObject& p = panel.gameObject();
    auto& title = text(e, p, "Title", "Widgets", 54, {0.5f, 1}, {0, -78}, {500, 80});
    title.setFontStyle(engine::kFontBold);
    title.setOutline(4);
    auto& rich = e.createObject("Rich", &p).addComponent<engine::RectTransform>();
    rich.place({0.5f, 1}, {0, -150}, {580, 70});
    auto& rt = rich.gameObject().addComponent<engine::RichText>(
        "A <b>rich</b> label, <i>italic</i>, <color=#ffe14d>gold</color> and <size=40>big</size>, wrapped to fit.", 28);
    rt.setAlignment(engine::TextAnchor::kMiddleCenter);
    rt.setOutline(2);

    // Buttons: normal, held-looking and disabled.
    auto& b1 =
        engine::ui::button(e, p, "Play", art(e, "ui/buttonWide"), {0.5f, 1}, {-190, -250}, {180, 80}, "Play", 30);
    b1.setStateSprites(art(e, "ui/buttonWideSelected"), art(e, "ui/buttonWideDisabled"));
    // Uses the selected art as its normal face, so it looks held without being pressed.
    auto& b2 = engine::ui::button(e, p, "Selected", art(e, "ui/buttonWideSelected"), {0.5f, 1}, {0, -250}, {180, 80},
                                  "Shop", 30);
    (void)b2;
    auto& b3 =
        engine::ui::button(e, p, "Disabled", art(e, "ui/buttonWide"), {0.5f, 1}, {190, -250}, {180, 80}, "Locked", 30);
    // No selected face is given because the button is switched off on the next line and cannot get
    // into that state.
    b3.setStateSprites(nullptr, art(e, "ui/buttonWideDisabled"));
    b3.setInteractable(false);

    // A toggle with on and off faces.
    auto& tog = e.createObject("Sound", &p).addComponent<engine::RectTransform>();
    tog.place({0.5f, 1}, {-190, -360}, {96, 96});
    tog.gameObject().addComponent<engine::Image>(art(e, "ui/buttonRound"));
    auto& on = image(e, tog.gameObject(), "On", art(e, "ui/iconSoundOn"), {0.5f, 0.5f}, {0, 3}, {56, 56});
    auto& off = image(e, tog.gameObject(), "Off", art(e, "ui/iconSoundOff"), {0.5f, 0.5f}, {0, 3}, {56, 56});
    auto& toggle = tog.gameObject().addComponent<engine::Toggle>();
    // Both icons lie on the same spot, so the toggle has to know the two of them to show one and
    // hide the other: On as its check, Off as its other face.
    toggle.setCheck(&on.gameObject());
    toggle.setOffFace(&off.gameObject());
    toggle.setIsOn(true, false);
    text(e, p, "SoundLabel", "Sound", 30, {0.5f, 1}, {-80, -360}, {130, 50}, engine::TextAnchor::kMiddleLeft)
        .setOutline(2);

    // Fills: a progress bar, a vertical fill and a radial sweep.
    auto& track = image(e, p, "Track", art(e, "ui/buttonWideDisabled"), {0.5f, 1}, {150, -335}, {260, 50});
    (void)track;
    auto& bar = image(e, p, "Progress", art(e, "ui/buttonWide"), {0.5f, 1}, {150, -335}, {260, 50});
    bar.setType(engine::Image::Type::kFilled);
    bar.setFillAmount(0.5f);
    auto& vertical = image(e, p, "Vertical", art(e, "candy/Ngo"), {0.5f, 1}, {80, -410}, {70, 70});
    vertical.setType(engine::Image::Type::kFilled);
    vertical.setFillMethod(engine::Image::FillMethod::kVertical);
    vertical.setFillAmount(0.6f);
    auto& coin = image(e, p, "Radial", art(e, "ui/iconCoin"), {0.5f, 1}, {220, -410}, {70, 70});
    coin.setType(engine::Image::Type::kFilled);
    coin.setFillMethod(engine::Image::FillMethod::kRadial360);
    coin.setFillOrigin(2);
    coin.setFillAmount(0.7f);

    // A scrolling list of levels with its scroll bar.
    auto& view = e.createObject("Levels", &p).addComponent<engine::RectTransform>();
    view.place({0.5f, 1}, {-20, -650}, {540, 380});
    view.gameObject().addComponent<engine::Image>().setColor({0.12f, 0.02f, 0.2f, 0.35f});
    // Clips the rows to the view. Twelve rows of 84, eleven gaps of 10 and 24 of padding come to
    // 1142, three times the view's height of 380.
    view.gameObject().addComponent<engine::RectMask2D>();
    auto& content = e.createObject("Content", &view.gameObject()).addComponent<engine::RectTransform>();
    auto& list = content.gameObject().addComponent<engine::VerticalLayoutGroup>();
    list.spacing = 10;
    list.padding = {12, 12, 12, 12};
    // Lets the content grow to the height of its rows. The scroll view needs that real height to
    // know how far it can move.
    list.fitHeight = true;
    // Levels 1 to 4 get the open look and three stars, the rest the locked look. The difference is
    // only in the art: the locked rows are buttons like the others, and none has a handler.
    for (int i = 1; i <= 12; ++i) {
        auto& row =
            e.createObject("Row" + std::to_string(i), &content.gameObject()).addComponent<engine::RectTransform>();
        row.setSizeDelta({500, 84});
        auto& rb =
            row.gameObject().addComponent<engine::Image>(art(e, i <= 4 ? "ui/buttonWide" : "ui/buttonWideDisabled"));
        (void)rb;
        row.gameObject().addComponent<engine::Button>();
        image(e, row.gameObject(), "Node", art(e, i <= 4 ? "ui/levelNodeOpen" : "ui/levelNodeLocked"), {0, 0.5f},
              {52, 4}, {70, 70})
            .setRaycastTarget(false);
        auto& label = text(e, row.gameObject(), "Text", "Level " + std::to_string(i), 32, {0, 0.5f}, {230, 4},
                           {260, 60}, engine::TextAnchor::kMiddleLeft);
        label.setFontStyle(engine::kFontBold);
        label.setOutline(2.5f);
        for (int s = 0; s < 3 && i <= 4; ++s) {
            // The stars step 38 to the right from -110, which puts them at -110, -72 and -34 from
            // the row's right edge.
            image(e, row.gameObject(), "Star", art(e, "ui/iconStar"), {1, 0.5f}, {-110.0f + s * 38.0f, 4}, {36, 36})
                .setRaycastTarget(false);
        }
    }
    // The bar is a child of the panel and not of the view, where the mask would clip it and it
    // would not stand beside the list. Its height and vertical position repeat the view's, so the
    // two must be changed together.
    auto& barObj = e.createObject("ScrollBar", &p).addComponent<engine::RectTransform>();
    barObj.place({0.5f, 1}, {275, -650}, {22, 380});
    barObj.gameObject().addComponent<engine::Image>().setColor({0.1f, 0.0f, 0.2f, 0.5f});
    auto& handle = e.createObject("Handle", &barObj.gameObject()).addComponent<engine::RectTransform>();
    handle.gameObject().addComponent<engine::Image>().setColor(Color::hex(0xffc94d));
    auto& sb = barObj.gameObject().addComponent<engine::ScrollBar>();
    // The parts are joined from the inside out: the handle to the bar, then the content and the
    // bar to the scroll view, which links the list's movement with the bar's.
    sb.setHandle(&handle);
    auto& sv = view.gameObject().addComponent<engine::ScrollView>();
    sv.setContent(&content);
    sv.setVerticalScrollBar(&sb);

    // A grid of network badges.
    auto& grid = e.createObject("Networks", &p).addComponent<engine::RectTransform>();
    grid.place({0.5f, 0}, {0, 260}, {580, 140});
    auto& g = grid.gameObject().addComponent<engine::GridLayoutGroup>();
    // Five cells of 104 with four gaps of 12 take 568 of the grid's 580, so they fit in one row; a
    // sixth would not.
    g.cellSize = {104, 130};
    g.spacing = {12, 0};
    // The string serves as object name, as file name of the logo and as caption. The exception is
    // "only-logo", which is captioned "ANY".
    for (const char* sym : {"BTC", "ETH", "LTC", "DOGE", "only-logo"}) {
        auto& cell = e.createObject(sym, &grid.gameObject()).addComponent<engine::RectTransform>();
        image(e, cell.gameObject(), "Logo", art(e, std::string("crypto/") + sym), {0.5f, 1}, {0, -46}, {88, 88});
        // The std::string makes this a comparison of text; comparing the two char pointers
        // directly would compare addresses.
        auto& t = text(e, cell.gameObject(), "Symbol", std::string(sym) == "only-logo" ? "ANY" : sym, 24, {0.5f, 0},
                       {0, 16}, {104, 34});
        t.setFontStyle(engine::kFontBold);
        t.setOutline(2);
    }
    engine::SceneObject& close = iconButton(e, p, "Close", "iconClose", {0.5f, 0}, {0, 110}, 110);
    // Closing only hides the panel, so the Widgets button can show it again with its state kept.
    // The handler may hold the root by reference because its button lives inside that root.
    close.getComponent<engine::Button>()->addHandler([&e, &panelRoot] {
        (void)e;
        panelRoot.setActive(false);
    });
    (void)canvas;
}

}  // namespace

void buildDemoScene(engine::Engine& e) {
    buildWorld(e);
    engine::SceneObject& canvas = engine::ui::canvas(e, "Canvas");
    buildHud(e, canvas);
    auto click = sound(e, "Click");
    engine::SceneObject* clicker = nullptr;
    // Without a clip no object is made, and the handle below stays empty.
    if (click) {
        clicker = &e.createObject("Click");
        clicker->addComponent<engine::AudioSource>(click);
    }
    // Holds a handle instead of a pointer, since the buttons keep copies of this handler. When the
    // sound is missing or its object is gone, get() gives null and a press is silent.
    auto playClick = [h = clicker ? clicker->handle() : engine::ObjectHandle()] {
        if (auto* o = h.get()) o->getComponent<engine::AudioSource>()->play();
    };

    // The bottom bar: pause, sound, and the widget panel.
    engine::SceneObject& pause = iconButton(e, canvas, "Pause", "iconPause", {0, 0}, {90, 86}, 120);
    // This button and the next play the click and do nothing else.
    pause.getComponent<engine::Button>()->addHandler(playClick);
    engine::SceneObject& snd = iconButton(e, canvas, "SoundButton", "iconSoundOn", {0, 0}, {225, 86}, 120);
    snd.getComponent<engine::Button>()->addHandler(playClick);
    auto& more = engine::ui::button(e, canvas, "WidgetsButton", art(e, "ui/buttonWide"), {1, 0}, {-190, 86}, {290, 110},
                                    "Widgets", 38);
    more.setStateSprites(art(e, "ui/buttonWideSelected"), art(e, "ui/buttonWideDisabled"));

    // The widget panel slides up from below the screen.
    engine::SceneObject& root = engine::ui::stretched(e, canvas, "WidgetsPanel");
    buildWidgetsPanel(e, canvas, root);
    // Hidden from the start, until the Widgets button brings it in.
    root.setActive(false);
    more.addHandler([playClick, h = root.handle()] {
        playClick();
        engine::SceneObject* r = h.get();
        if (!r) return;
        auto* rt = r->getComponent<engine::RectTransform>();
        // Placed one screen height down before it is activated, so it never flashes at its final
        // place. It rises to 0 in 0.6 s, and does so from below on every press, even when it is
        // already open.
        rt->setAnchoredPosition({0, -1280});
        r->setActive(true);
        engine::Tween::moveY(*r, 0, 0.6f);
    });

    // A message that slides in from the top, stays a moment and slides out.
    auto& toast = engine::ui::image(e, canvas, "Toast", art(e, "ui/panel"), {0.5f, 1}, {0, 90}, {560, 100});
    toast.setType(engine::Image::Type::kSliced);
    toast.setSliceScale(0.35f);
    // The message slides over the status bar, so it must not catch presses meant for what lies
    // under it.
    toast.setRaycastTarget(false);
    engine::ui::image(e, toast.gameObject(), "Icon", art(e, "crypto/only-logo"), {0, 0.5f}, {60, 2}, {64, 64});
    auto& msg = engine::ui::text(e, toast.gameObject(), "Text", "Welcome to the demo board!", 27, {0.5f, 0.5f}, {40, 2},
                                 {420, 60}, engine::TextAnchor::kMiddleLeft);
    msg.setOutline(2);
    engine::SceneObject& t = toast.gameObject();
    // Waits 0.2 s, slides down to -250 in 1 s, and on arrival starts the way back, which waits 1.5
    // s and takes 0.3 s: 3 s in all. The return goes to 90, the height at which the message was
    // created above the top edge. The callback goes through a handle because the object may be
    // gone by then.
    engine::Tween::moveY(t, -250, 1.0f, 0.2f, [h = t.handle()] {
        if (auto* o = h.get()) engine::Tween::moveY(*o, 90, 0.3f, 1.5f);
    });
}

// A still picture with a hint: no board, no handlers and no sound. The logo keeps its proportions
// inside its 640 by 200 box, while the background is stretched to the full 720 by 1280.
void buildDemoSplash(engine::Engine& e) {
    engine::SceneObject& cam = e.createObject("Main Camera");
    cam.addComponent<engine::Camera>().setBackgroundColor(Color::hex(0x3a1f5c));
    engine::SceneObject& canvas = engine::ui::canvas(e, "Canvas");
    engine::ui::image(e, canvas, "Background", art(e, "ui/mapBackground"), {0.5f, 0.5f}, {0, 0}, {720, 1280});
    engine::ui::image(e, canvas, "Logo", art(e, "logo/fizzmarrow"), {0.5f, 0.5f}, {0, 120}, {640, 200})
        .setPreserveAspect(true);
    auto& hint = engine::ui::text(e, canvas, "Hint", "Run with --scene demo to see the board and widgets", 28,
                                  {0.5f, 0.5f}, {0, -120}, {600, 90});
    hint.setOutline(2);
}

}  // namespace game
