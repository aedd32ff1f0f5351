#include "game/scenes/MainGameScene.h"

#include <array>

#include "game/board/AutoPlayer.h"
#include "game/board/BoardCursor.h"
#include "game/board/BoardGeometry.h"
#include "game/board/FirstRunHint.h"
#include "game/board/GoalCue.h"
#include "game/board/MainGame.h"
#include "game/board/Pause.h"
#include "game/levels/PanelGameOver.h"
#include "game/scenes/AutoShots.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/SceneCommon.h"
#include "game/scenes/SceneOptions.h"
#include "game/scenes/SceneWidgets.h"
#include "game/state/GameData.h"
#include "game/ui/Banner.h"
#include "game/ui/I18n.h"
#include "game/ui/ScreenShot.h"
#include "game/ui/ShareButton.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/services/AdService.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/UiFactory.h"

namespace MainGameScene {

namespace {

using engine::Vec2;
namespace ui = engine::ui;
using namespace SceneCommon;  // the anchors and the palette
using namespace SceneWidgets;

// The top bar (score, clock, mission): its centre's depth under the screen's top, and its height.
constexpr float kTopBarCentre = 120.0f;
constexpr float kTopBarHeight = 220.0f;
// The first level's guidance: its centre's depth under the screen's top, in the band
// between the top bar and the board.
constexpr float kHintCentre = 282.0f;

// The cream labels of the top bar, from the left.
constexpr LabelStyle kLeft{.align = engine::TextAnchor::kMiddleLeft};

// A collection goal: the candy's picture with its count beside it.
engine::SceneObject& goal(engine::Engine& e, engine::SceneObject& parent, std::string name, float x) {
    auto& o = ui::rect(e, parent, std::move(name), kTop, {x, -185.0f}, {200.0f, 80.0f});
    ui::image(e, o, "Candy", art(e, "candy/Dau"), {0.0f, 0.5f}, {40.0f, 0.0f}, {76.0f, 76.0f}).setPreserveAspect(true);
    label(e, o, "Count", "0/0", 38.0f, {0.0f, 0.5f}, {135.0f, 0.0f}, {120.0f, 60.0f}, kLeft);
    return o;
}

void boardFrame(engine::Engine& e) {
    // The frame's art is drawn to the board's measure: its rim and its cells line up
    // with the board's.
    auto frameArt = GameAssets::sprite(e, "art/ui/boardFrame");
    const engine::RectF world = BoardGeometry::frame();
    auto sprite = std::make_shared<engine::Sprite>("boardFrame", frameArt->texture(), frameArt->region(),
                                                   Vec2{0.5f, 0.5f}, frameArt->region().w / world.w);
    auto& frame = e.createObject("BoardFrame");
    frame.addComponent<engine::SpriteRenderer>(sprite, 0);
    frame.transform().setPosition({world.x + world.w / 2, world.y + world.h / 2, 0.0f});
}

// A collection goal on the panel: the candy with its "collected/required" beside it.
// The count overhangs the candy's right, by kGoalCountWidth.
constexpr float kGoalCountWidth = 158.0f;
engine::SceneObject& panelGoal(engine::Engine& e, engine::SceneObject& row, std::string name) {
    auto& candy = ui::image(e, row, std::move(name), art(e, "candy/Dau"), kTopLeft, {0, 0}, {96.0f, 96.0f});
    candy.setPreserveAspect(true);
    auto& count = label(e, candy.gameObject(), "Count", "0/0", 46.0f, {1.0f, 0.5f}, {83.0f, 0.0f},
                        {kGoalCountWidth - 8.0f, 70.0f}, kInkLeft);
    count.setShrinkToFit(true);
    return candy.gameObject();
}

// A row of the panel's card that centres what it shows and takes no room when it
// shows nothing.
engine::HorizontalLayoutGroup& cardRow(engine::Engine& e, engine::SceneObject& card, std::string name, float width,
                                       float spacing) {
    auto& row =
        ui::rect(e, card, std::move(name), kTop, {0, 0}, {width, 0}).addComponent<engine::HorizontalLayoutGroup>();
    row.spacing = spacing;
    row.fitHeight = true;
    return row;
}

// The camera button in the top bar, under the pause button, and the panel that
// shows what it caught with its two closing buttons.
void buildScreenshot(engine::Engine& e, engine::SceneObject& canvas) {
    // The button first, so the panel draws over it while it shows its picture.
    auto& button = roundButton(e, canvas, "ScreenShotButton", "ui/iconCamera", kTopRight, {-72.0f, -186.0f}, 84.0f);
    auto& panel = ui::stretched(e, canvas, "PanelScreenshot");
    panel.addComponent<engine::Image>(art(e, "ui/panelGray"));
    auto& frame = ui::image(e, panel, "Frame", art(e, "ui/panel"), kCentre, {0, 60}, {600, 980});
    auto& img = ui::image(e, frame.gameObject(), "Img", nullptr, kCentre, {0, 0}, {520, 900});
    img.setPreserveAspect(true);
    img.setRaycastTarget(false);
    auto& share = roundButton(e, panel, "FacebookShare", "ui/iconShare", kCentre, {-90, -520}, 112);
    auto& cancel = roundButton(e, panel, "Cancel", "ui/iconClose", kCentre, {90, -520}, 112);
    share.gameObject().setActive(false);
    cancel.gameObject().setActive(false);
    panel.setActive(false);

    auto& shot = button.gameObject().addComponent<ScreenShot>();
    shot.panelScreenshot = &panel;
    shot.img = &img;
    shot.facebookShare = &share;
    shot.cancel = &cancel;
}

}  // namespace

engine::SceneObject& buildPanelGameOver(engine::Engine& e, engine::SceneObject& canvas) {
    // The panel itself dims the board (its colour is set by the panel) and takes every
    // tap while it is up.
    auto& root = ui::stretched(e, canvas, "PanelGameOver");
    root.addComponent<engine::Image>(std::shared_ptr<engine::Sprite>{}).setColor(engine::Color::clear());

    // The card stacks what the ending shows and fits its height around it: a failed
    // level has no band where a reward would be, and two goals sit side by side.
    auto& bg = ui::image(e, root, "BG_GameOver", art(e, "ui/panel"), kCentre, {0.0f, -10.0f}, {620.0f, 900.0f});
    bg.setType(engine::Image::Type::kFilled);
    bg.setFillMethod(engine::Image::FillMethod::kVertical);
    bg.setFillOrigin(1);
    auto& card = bg.gameObject();
    auto& column = card.addComponent<engine::VerticalLayoutGroup>();
    column.controlChildWidth = false;
    column.fitHeight = true;
    column.spacing = 22.0f;
    column.padding.bottom = 30.0f;

    // The ribbon rides over the card's top edge.
    auto& head = ui::rect(e, card, "Head", kTop, {0, 0}, {620.0f, 124.0f});
    auto& ribbon = ui::image(e, head, "Ribbon", art(e, "ui/ribbon"), kTop, {0.0f, -30.0f}, {660.0f, 165.0f});
    auto& headline = label(e, ribbon.gameObject(), "ThongBao", "", 40.0f, kCentre, {0.0f, 12.0f}, {500.0f, 80.0f},
                           {.colour = engine::Color::white(), .outline = 4.0f});
    headline.setWrap(false);

    // A win's stars, and the gold they paid beside its coin.
    auto& starRow = cardRow(e, card, "Stars", 540.0f, 14.0f);
    std::array<engine::Image*, 3> stars{};
    for (std::size_t i = 0; i < stars.size(); ++i) {
        stars[i] = &ui::image(e, starRow.gameObject(), "Star" + std::to_string(i + 1), art(e, "ui/iconStarEmpty"),
                              kTopLeft, {0, 0}, i == 1 ? Vec2{112.0f, 112.0f} : Vec2{92.0f, 92.0f});
        stars[i]->setRaycastTarget(false);
    }
    auto& goldRow = ui::image(e, card, "GoldEarned", art(e, "ui/pill"), kTop, {0, 0}, {220.0f, 64.0f});
    goldRow.setRaycastTarget(false);
    ui::image(e, goldRow.gameObject(), "Coin", art(e, "ui/iconCoin"), {0.0f, 0.5f}, {38.0f, 2.0f}, {50.0f, 50.0f})
        .setRaycastTarget(false);
    auto& goldText =
        label(e, goldRow.gameObject(), "Amount", "", 36.0f, kCentre, {26.0f, 2.0f}, {150.0f, 54.0f}, kInkText);
    goldText.setWrap(false);

    auto& score = label(e, card, "Score", "", 54.0f, kTop, {0, 0}, {540.0f, 72.0f}, kInkText);
    auto& target = label(e, card, "Target", "", 40.0f, kTop, {0, 0}, {520.0f, 104.0f},
                         {.colour = engine::Color::hex(0x8a3cb0), .outline = 0.0f});
    // The counts overhang their candies' right: the row's padding keeps the whole centred.
    auto& goals = cardRow(e, card, "Goals", 540.0f, kGoalCountWidth + 22.0f);
    goals.padding.right = kGoalCountWidth;
    auto& keo1 = panelGoal(e, goals.gameObject(), "keo1");
    auto& keo2 = panelGoal(e, goals.gameObject(), "keo2");

    // The reward box: the network's logo and the amount credited.
    auto& rewards = ui::image(e, card, "Rewards", art(e, "ui/rewardBox"), kTop, {0, 0}, {460.0f, 140.0f});
    auto& logo = ui::image(e, rewards.gameObject(), "Logo", nullptr, {0.0f, 0.5f}, {78.0f, 0.0f}, {92.0f, 92.0f});
    logo.setPreserveAspect(true);
    translatedLabel(e, rewards.gameObject(), "Caption", "you_earned", 26.0f, kCentre, {62.0f, 30.0f}, {310.0f, 36.0f},
                    {.outline = 0.0f, .bold = false});
    auto& amount = label(e, rewards.gameObject(), "Amount", "", 40.0f, kCentre, {62.0f, -16.0f}, {310.0f, 60.0f},
                         {.colour = SceneCommon::kGold});
    amount.setWrap(false);

    // Next after a win, Replay after a failure, in one place; under them the way back
    // to the map, Replay after a win and Share, centred on those shown.
    auto& wide = ui::rect(e, card, "Continue", kTop, {0, 0}, {360.0f, 128.0f});
    auto& next = wideButton(e, wide, "Next", "next", kCentre, {0, 0});
    auto& replayFailed = wideButton(e, wide, "ReplayWenFailed", "replay", kCentre, {0, 0});
    // Apart enough that the captions under them keep clear of each other.
    auto& round = cardRow(e, card, "Round", 620.0f, 64.0f);
    round.padding.bottom = 40.0f;  // the captions under the buttons
    auto& cancel = roundButton(e, round.gameObject(), "Cancel", "ui/iconBack", kTopLeft, {0, 0}, 116.0f, "to_map");
    auto& replayWin =
        roundButton(e, round.gameObject(), "ReplayWenWin", "ui/iconReplay", kTopLeft, {0, 0}, 116.0f, "replay");
    auto& share = roundButton(e, round.gameObject(), "Share", "ui/iconShare", kTopLeft, {0, 0}, 116.0f, "share");

    // The card shows once the verdict is in. Hidden from the start: the panel's first
    // frame is drawn before it starts, and would show every part of it at once (and
    // rasterise art the ending may never show).
    bg.setFillAmount(0.0f);
    card.setActive(false);

    auto& panel = root.addComponent<PanelGameOver>();
    panel.BG_GameOver = &card;
    panel.keo1 = &keo1;
    panel.keo2 = &keo2;
    panel.ReplayWenWin = &replayWin;
    panel.ReplayWenFailed = &replayFailed;
    panel.Next = &next;
    panel.Cancel = &cancel;
    panel.Target = &target.gameObject();
    panel.ThongBao = &headline.gameObject();
    panel.Score = &score.gameObject();
    panel.gameObjectPrefabRewards = &rewards.gameObject();
    panel.rewardAmount = &amount;
    panel.rewardLogo = &logo;
    panel.starsRow = &starRow.gameObject();
    panel.stars = stars;
    panel.starOn = art(e, "ui/iconStar");
    panel.starOff = art(e, "ui/iconStarEmpty");
    panel.goldRow = &goldRow.gameObject();
    panel.goldEarned = &goldText;
    panel.shareButton = &share.gameObject().addComponent<ShareButton>();
    share.addHandler([&panel] { panel.Share(); });
    return root;
}

void build(engine::Engine& e) {
    GameAssets::load(e);
    SceneCommon::soundPlayer(e);
    // The board fills the rest of the screen under the top bar.
    SceneCommon::boardCamera(e, kTopBarCentre + kTopBarHeight / 2);
    boardFrame(e);

    auto& canvas = ui::canvas(e, "Canvas");
    // The top bar: score on the left, clock and pause on the right, the mission below.
    ui::image(e, canvas, "TopBar", art(e, "ui/panel"), kTop, {0.0f, -kTopBarCentre}, {700.0f, kTopBarHeight})
        .setColor(engine::Color::hex(0x8a4cc0));
    auto& score = label(e, canvas, "txtScore", I18n::Fields()["score"] + "0", 42.0f, kTopLeft, {190.0f, -70.0f},
                        {320.0f, 64.0f}, kLeft);
    translatedLabel(e, canvas, "TimeCaption", "time_caption", 24.0f, kTopRight, {-200.0f, -42.0f}, {120.0f, 30.0f});
    auto& timer = label(e, canvas, "Timer", std::to_string(GameData::TimePlay + GameData::TimePlus), 54.0f, kTopRight,
                        {-200.0f, -88.0f}, {140.0f, 64.0f}, {.colour = SceneCommon::kGold});
    auto& pauseButton = roundButton(e, canvas, "PauseButton", "ui/iconPause", kTopRight, {-72.0f, -78.0f}, 104.0f);
    auto& target = label(e, canvas, "Target", "Target: 0", 40.0f, kTop, {0.0f, -185.0f}, {500.0f, 64.0f});
    auto& keo1 = goal(e, canvas, "Keo1", -110.0f);
    auto& keo2 = goal(e, canvas, "Keo2", 110.0f);

    // Under the covers and overlays below, which must hide it while they are up.
    buildScreenshot(e, canvas);

    // The grey cover and the countdown while the level starts.
    auto& gray = ui::stretched(e, canvas, "PanelGray");
    gray.addComponent<engine::Image>(art(e, "ui/panelGray"));
    label(e, canvas, MainGame::kTxtStartName, "", 240.0f, kCentre, {0.0f, 40.0f}, {400.0f, 300.0f},
          {.colour = SceneCommon::kGold, .outline = 8.0f});

    // The first level's line of guidance, in the band between the top bar and the
    // board, its arrow on the board's rim. Nothing of it takes presses.
    auto& hintBand = ui::rect(e, canvas, "FirstRunHint", kTop, {0.0f, -kHintCentre}, {680.0f, 92.0f});
    auto& hintBubble = ui::image(e, hintBand, "Bubble", art(e, "ui/pill"), kCentre, {0, 0}, {680.0f, 92.0f});
    hintBubble.setRaycastTarget(false);
    auto& hintText = translatedLabel(e, hintBubble.gameObject(), "Text", "first_run_hint", 27.0f, kCentre, {0.0f, 4.0f},
                                     {620.0f, 74.0f}, kInkText);
    hintText.setShrinkToFit(true);
    auto& hintArrow = ui::image(e, hintBubble.gameObject(), "Arrow", art(e, "ui/iconDown"), {0.5f, 0.0f},
                                {0.0f, -30.0f}, {56.0f, 56.0f});
    hintArrow.setRaycastTarget(false);
    auto& hint = hintBand.addComponent<FirstRunHint>();
    hint.bubble = &hintBubble.gameObject();
    hint.arrow = hintArrow.gameObject().getComponent<engine::RectTransform>();

    // The ribbon that tells the mission is met, over the board's middle; its cue stands
    // beside it, since the ribbon itself is hidden between times.
    auto& goalHolder = ui::rect(e, canvas, "GoalCue", kCentre, {0.0f, 40.0f}, {660.0f, 165.0f});
    auto& goalRibbon = ui::image(e, goalHolder, "GoalReached", art(e, "ui/ribbon"), kCentre, {0, 0}, {660.0f, 165.0f});
    goalRibbon.setRaycastTarget(false);
    auto& goalLine = translatedLabel(e, goalRibbon.gameObject(), "Text", "goal_reached", 52.0f, kCentre, {0.0f, 12.0f},
                                     {520.0f, 90.0f}, {.colour = engine::Color::white(), .outline = 5.0f});
    goalLine.setShrinkToFit(true);
    auto& goalCue = goalHolder.addComponent<GoalCue>();
    goalCue.banner = &goalRibbon.gameObject();
    goalCue.bannerRect = goalRibbon.gameObject().getComponent<engine::RectTransform>();

    // The pause overlay: its fill image covers the board while paused. The card
    // stacks its title, Resume, and a row of restart, sound and the way to the map.
    auto& pausePanel = ui::stretched(e, canvas, "PanelPause");
    auto& cover = pausePanel.addComponent<engine::Image>(art(e, "ui/panelGray"));
    cover.setType(engine::Image::Type::kFilled);
    cover.setFillMethod(engine::Image::FillMethod::kVertical);
    cover.setFillOrigin(1);
    auto& card = ui::image(e, pausePanel, "Card", art(e, "ui/panel"), kCentre, {0, 0}, {560, 560}).gameObject();
    auto& pauseColumn = card.addComponent<engine::VerticalLayoutGroup>();
    pauseColumn.controlChildWidth = false;
    pauseColumn.fitHeight = true;
    pauseColumn.spacing = 30.0f;
    pauseColumn.padding.top = 40.0f;
    pauseColumn.padding.bottom = 40.0f;
    translatedLabel(e, card, "Title", "pause", 64.0f, kTop, {0, 0}, {460, 90});
    auto& resume = wideButton(e, card, "Resume", "resume", kTop, {0, 0}, {340, 120}, 38.0f);
    auto& pauseRow = cardRow(e, card, "More", 520.0f, 54.0f);
    pauseRow.padding.bottom = 40.0f;  // the captions under the buttons
    auto& restart =
        roundButton(e, pauseRow.gameObject(), "Restart", "ui/iconReplay", kTopLeft, {0, 0}, 112.0f, "restart");
    auto& sound = roundButton(e, pauseRow.gameObject(), "Sound", "ui/iconSoundOn", kTopLeft, {0, 0}, 112.0f, "sound");
    auto& menu = roundButton(e, pauseRow.gameObject(), "Menu", "ui/iconBack", kTopLeft, {0, 0}, 112.0f, "to_map");
    // The back key resumes here; it never leaves the level.
    menu.setCancel(false);
    auto& pause = pausePanel.addComponent<Pause>();
    pause.resume = &resume;
    pause.menu = &menu;
    pause.restart = &restart;
    pause.sound = &sound;
    pause.soundIcon = sound.gameObject().findChild(kButtonIcon)->getComponent<engine::Image>();
    pause.soundOn = art(e, "ui/iconSoundOn");
    pause.soundOff = art(e, "ui/iconSoundOff");
    pausePanel.setActive(false);
    pauseButton.addHandler([] {
        if (!GameControll::isGameOver) GameControll::isPause = true;
    });

    // The banner sits in the band under the board, clear of it; without an ad
    // service (tests of the board alone) there is none to show.
    if (engine::AdService::currentOrNull()) e.createObject("Banner").addComponent<Banner>();

    // The end-of-level panel.
    auto& over = buildPanelGameOver(e, canvas);
    over.setActive(false);

    hint.cursor = &e.createObject("BoardCursor").addComponent<BoardCursor>();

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
    goalCue.level = &game;

    if (SceneOptions::autoplay) {
        auto& bot = e.createObject("AutoPlayer");
        bot.addComponent<AutoPlayer>().byKeys = SceneOptions::autoplayKeys;
        bot.addComponent<AutoShots>().folder = SceneOptions::shots;
    }
}

}  // namespace MainGameScene
