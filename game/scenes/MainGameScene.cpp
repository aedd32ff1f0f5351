#include "game/scenes/MainGameScene.h"

#include "game/board/AutoPlayer.h"
#include "game/board/MainGame.h"
#include "game/board/Pause.h"
#include "game/levels/GameData.h"
#include "game/scenes/AutoShots.h"
#include "game/scenes/EndPanelPlaceholder.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/SceneCommon.h"
#include "game/scenes/SceneOptions.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UiFactory.h"

namespace MainGameScene {

namespace {

using engine::Vec2;
namespace ui = engine::ui;

constexpr Vec2 kTop{0.5f, 1.0f};
constexpr Vec2 kTopLeft{0.0f, 1.0f};
constexpr Vec2 kTopRight{1.0f, 1.0f};
constexpr Vec2 kCentre{0.5f, 0.5f};

engine::Text& label(engine::Engine& e, engine::SceneObject& parent, std::string name, std::string text, float size,
                    Vec2 anchor, Vec2 pos, Vec2 box, engine::TextAnchor align = engine::TextAnchor::kMiddleCenter) {
    auto& t = ui::text(e, parent, std::move(name), std::move(text), size, anchor, pos, box, align);
    t.setFontStyle(engine::kFontBold);
    t.setColor(SceneCommon::kCream);
    t.setOutline(3.0f);
    return t;
}

// A collection goal: the candy's picture with its count beside it.
engine::SceneObject& goal(engine::Engine& e, engine::SceneObject& parent, std::string name, float x) {
    auto& o = ui::rect(e, parent, std::move(name), kTop, {x, -185.0f}, {200.0f, 80.0f});
    ui::image(e, o, "Candy", GameAssets::sprite(e, "art/candy/Dau"), {0.0f, 0.5f}, {40.0f, 0.0f}, {76.0f, 76.0f})
        .setPreserveAspect(true);
    label(e, o, "Count", "0/0", 38.0f, {0.0f, 0.5f}, {135.0f, 0.0f}, {120.0f, 60.0f}, engine::TextAnchor::kMiddleLeft);
    return o;
}

void boardFrame(engine::Engine& e) {
    // The frame's cells line up with the board: 80 px a cell, 24 px of rim.
    auto frameArt = GameAssets::sprite(e, "art/ui/boardFrame");
    const float pitch = 0.38f + 0.085f;
    const float worldWidth = 7 * pitch + 2 * pitch * 24.0f / 80.0f;
    auto sprite = std::make_shared<engine::Sprite>("boardFrame", frameArt->texture(), frameArt->region(),
                                                   Vec2{0.5f, 0.5f}, frameArt->region().w / worldWidth);
    auto& frame = e.createObject("BoardFrame");
    frame.addComponent<engine::SpriteRenderer>(sprite, 0);
    frame.transform().setPosition({-1.073f + 3 * pitch, -1.376f + 4 * pitch, 0.0f});
}

}  // namespace

void build(engine::Engine& e) {
    GameAssets::load(e);
    SceneCommon::soundPlayer(e);
    SceneCommon::boardCamera(e);
    boardFrame(e);

    auto& canvas = ui::canvas(e, "Canvas");
    // The top bar: score on the left, clock and pause on the right, the mission below.
    ui::image(e, canvas, "TopBar", GameAssets::sprite(e, "art/ui/panel"), kTop, {0.0f, -120.0f}, {700.0f, 220.0f})
        .setColor(engine::Color::hex(0x8a4cc0));
    auto& score = label(e, canvas, "txtScore", "Score 0", 42.0f, kTopLeft, {190.0f, -70.0f}, {320.0f, 64.0f},
                        engine::TextAnchor::kMiddleLeft);
    label(e, canvas, "TimeCaption", "TIME", 24.0f, kTopRight, {-200.0f, -42.0f}, {120.0f, 30.0f});
    auto& timer = label(e, canvas, "Timer", std::to_string(GameData::TimePlay + GameData::TimePlus), 54.0f, kTopRight,
                        {-200.0f, -88.0f}, {140.0f, 64.0f});
    timer.setColor(SceneCommon::kGold);
    auto& pauseButton = ui::button(e, canvas, "PauseButton", GameAssets::sprite(e, "art/ui/buttonRound"), kTopRight,
                                   {-72.0f, -78.0f}, {104.0f, 104.0f});
    ui::image(e, pauseButton.gameObject(), "Icon", GameAssets::sprite(e, "art/ui/iconPause"), kCentre, {0, 4},
              {64.0f, 64.0f});
    auto& target = label(e, canvas, "Target", "Target: 0", 40.0f, kTop, {0.0f, -185.0f}, {500.0f, 64.0f});
    auto& keo1 = goal(e, canvas, "Keo1", -110.0f);
    auto& keo2 = goal(e, canvas, "Keo2", 110.0f);

    // The grey cover and the countdown while the level starts.
    auto& gray = ui::stretched(e, canvas, "PanelGray");
    gray.addComponent<engine::Image>(GameAssets::sprite(e, "art/ui/panelGray"));
    auto& start = label(e, canvas, "txtStart", "", 240.0f, kCentre, {0.0f, 40.0f}, {400.0f, 300.0f});
    start.setColor(SceneCommon::kGold);
    start.setOutline(8.0f);

    // The pause overlay: its fill image covers the board while paused.
    auto& pausePanel = ui::stretched(e, canvas, "PanelPause");
    auto& cover = pausePanel.addComponent<engine::Image>(GameAssets::sprite(e, "art/ui/panelGray"));
    cover.setType(engine::Image::Type::kFilled);
    cover.setFillMethod(engine::Image::FillMethod::kVertical);
    cover.setFillOrigin(1);
    auto& card = ui::image(e, pausePanel, "Card", GameAssets::sprite(e, "art/ui/panel"), kCentre, {0, 0}, {520, 560});
    label(e, card.gameObject(), "Title", "Paused", 64.0f, kTop, {0, -110}, {440, 90});
    auto& resume = ui::button(e, card.gameObject(), "Resume", GameAssets::sprite(e, "art/ui/buttonWide"), kCentre,
                              {0, -10}, {320, 120}, "Resume");
    auto& menu = ui::button(e, card.gameObject(), "Menu", GameAssets::sprite(e, "art/ui/buttonWide"), kCentre,
                            {0, -150}, {320, 120}, "Map");
    auto& pause = pausePanel.addComponent<Pause>();
    pause.resume = &resume;
    pause.menu = &menu;
    pausePanel.setActive(false);
    pauseButton.addHandler([] {
        if (!GameControll::isGameOver) GameControll::isPause = true;
    });

    // The end-of-level panel.
    auto& over = EndPanelPlaceholder::build(e, canvas);
    over.setActive(false);

    auto& manager = e.createObject("GameManager");
    auto& game = manager.addComponent<MainGame>();
    game.Timer = &timer;
    game.txtScore = &score;
    game.target = &target.gameObject();
    game.keo1 = &keo1;
    game.keo2 = &keo2;
    game.panelGray = &gray;
    game.panelGameOver = &over;
    game.panelPause = &pausePanel;

    if (SceneOptions::autoplay) {
        auto& bot = e.createObject("AutoPlayer");
        bot.addComponent<AutoPlayer>();
        bot.addComponent<AutoShots>().folder = SceneOptions::shots;
    }
}

}  // namespace MainGameScene
