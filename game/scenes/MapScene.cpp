/*
 * Builds the map scene in code: the main menu, the scrolling road of level cards behind it, and
 * the shop, leaderboard, quit question and loading cover above. build() makes the MainMenu
 * component before the panels, because the map and the quit question need it, and fills in its
 * panel fields last. A card carries its level's values and a handle to the shop, and the shop a
 * handle to the loading cover, so these are created in the reverse order: cover, shop, map. That
 * is not the drawing order, which build() restores near its end by attaching the overlays again.
 */
#include "game/scenes/MapScene.h"

#include <cmath>

#include "game/backend/LeaderboardPanel.h"
#include "game/backend/MyBoard.h"
#include "game/levels/BuyControll.h"
#include "game/levels/GoldLabel.h"
#include "game/levels/ItemManager.h"
#include "game/levels/LevelControll.h"
#include "game/levels/LevelShow.h"
#include "game/levels/LevelTable.h"
#include "game/levels/MissionViewDown.h"
#include "game/levels/Shop.h"
#include "game/levels/ShopHeading.h"
#include "game/records/GoldTable.h"
#include "game/records/PlayerPrefsControll.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/LeaderboardPanelBuilder.h"
#include "game/scenes/SceneCommon.h"
#include "game/scenes/SceneWidgets.h"
#include "game/state/CandyKinds.h"
#include "game/state/GameData.h"
#include "game/state/SceneIds.h"
#include "game/ui/Bouncer.h"
#include "game/ui/I18n.h"
#include "game/ui/ItemLoading.h"
#include "game/ui/MainMenu.h"
#include "game/ui/MainMenuManager.h"
#include "platform/services/GameServices.h"
#include "platform/services/RatePrompt.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiFactory.h"

namespace MapScene {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;
namespace ui = engine::ui;
using namespace SceneCommon;  // the anchors and the palette
using namespace SceneWidgets;

void registerRewards(engine::Engine& e) {
    // build() comes through here each time the scene is built, so a template already among the
    // resources is kept and not added a second time.
    if (e.resources().get<engine::ObjectTemplate>(LevelControll::kRewardsTemplate)) return;
    auto pill = art(e, "ui/pill");
    // The body runs later, when a rewards object is made, not here. It therefore holds its own
    // copy of the pill's pointer, and the engine by reference, which must outlive the template.
    e.resources().addTemplate(LevelControll::kRewardsTemplate, [&e, pill](SceneObject& root) {
        root.addComponent<engine::RectTransform>().setSizeDelta({230, 52});
        auto& bg = root.addComponent<engine::Image>(pill);
        bg.setColor(Color::hex(0xffffff, 0.92f));
        bg.setRaycastTarget(false);
        ui::image(e, root, LevelControll::kRewardsLogo, nullptr, {0.0f, 0.5f}, {30, 2}, {38, 38})
            .setRaycastTarget(false);
        label(e, root, LevelControll::kRewardsAmount, "", 19, {0.0f, 0.5f}, {135, 2}, {180, 40}, kInkText);
    });
}

// One level card: the node, its number, the mission above it, the high score.
SceneObject& card(engine::Engine& e, SceneObject& content, const LevelDefinition& level, Vec2 at, SceneObject& shop) {
    // The positions below are measured from the card's centre. The node sits at (-9, 15) and not
    // in the middle, and worldMap() undoes exactly that offset when it places the card; move the
    // node and the offset there has to follow.
    auto& root = ui::rect(e, content, "Card", kTop, at, {230, 250});
    auto& node = ui::image(e, root, "Play", art(e, "ui/levelNodeOpen"), kCentre, {-9, 15}, {150, 150});
    auto& button = root.addComponent<engine::Button>();
    // The button covers the whole 230 by 250 card, so a press beside the node counts too, while
    // the node is the picture that answers to it.
    button.setTargetGraphic(&node);

    // The pill is the shared ground of two kinds of mission: the Target text and the candy goals
    // are laid over the same spot, and LevelShow gets pointers to both.
    auto& goalsPill = ui::image(e, root, "Mission", art(e, "ui/pill"), kCentre, {-9, 118}, {200, 58});
    goalsPill.setRaycastTarget(false);
    auto& number = label(e, root, "Number", "", 60, kCentre, {-9, 15}, {140, 80}, {.outline = 5.0f});
    auto& target = label(e, root, "Target", "", 19, kCentre, {-9, 119}, {190, 54}, kInkText);
    target.setLineSpacing(0.9f);
    // The count is a child of its candy, so it moves and hides with it. Its place makes a pair 97
    // units wide: from 23 left of the candy's centre to 74 right of it.
    auto goal = [&](const char* name, float x) -> engine::Image& {
        auto& img = ui::image(e, root, name, nullptr, kCentre, {x, 119}, {46, 46});
        img.setPreserveAspect(true);
        img.setRaycastTarget(false);
        label(e, img.gameObject(), "Count", "", 22, kCentre, {44, 0}, {60, 40}, kInkText);
        return img;
    };
    // Keo0 stands alone and the other two stand as a pair. At -35 a single goal spans -58 to 39,
    // about the pill's centre of -9; at -80 and 15 the pair spans -103 to 89, inside the pill's
    // -109 to 91.
    auto& keo0 = goal("Keo0", -35);
    auto& keo1 = goal("Keo1", -80);
    auto& keo2 = goal("Keo2", 15);

    // The best score, with a star, once the level has been won.
    auto& high = label(e, root, "High", "", 24, kCentre, {72, 78}, {110, 36}, {.colour = SceneCommon::kGold});
    high.setAlignment(engine::TextAnchor::kMiddleLeft);
    if (PlayerPrefsControll::GetHigh(level.number) != 0) {
        ui::image(e, root, "HighStar", art(e, "ui/iconStar"), kCentre, {58, 78}, {38, 38}).setRaycastTarget(false);
        // Makes room for the star: it is 38 wide about 58 and so ends at 77, and the left-aligned
        // label, 110 wide about 130, now begins at 75. At its first place, 72, its text would
        // start at 17 and run under the star.
        high.gameObject().transform().setLocalPosition({130, 78, 0});
    }
    // A won level's best stars under its node, the ones still to earn hollow.
    if (PlayerPrefsControll::LevelSuccess(level.number) && level.number > 0) {
        const int stars = PlayerPrefsControll::GetStars(level.number);
        auto& row = ui::rect(e, root, "Stars", kCentre, {-9, -78}, {132, 40});
        // The offsets are -44, 0 and 44, which centres a row of three 40-unit stars with gaps of
        // 4, the middle one hanging 4 lower. With 2 stars earned, i = 0 and 1 are filled and i = 2
        // is hollow. Another kMaxStars would need another centring than i - 1.
        for (int i = 0; i < GoldTable::kMaxStars; ++i) {
            ui::image(e, row, "Star" + std::to_string(i + 1), art(e, i < stars ? "ui/iconStar" : "ui/iconStarEmpty"),
                      kCentre, {static_cast<float>(i - 1) * 44.0f, i == 1 ? -4.0f : 0.0f}, {40, 40})
                .setRaycastTarget(false);
        }
    }

    auto& lc = root.addComponent<LevelControll>();
    lc.Level = level.number;
    lc.MissionType = level.missionType;
    lc.TargetScore = level.targetScore;
    lc.Collection = level.collection;
    lc.TimePlay = level.seconds;
    lc.panelShop = shop.handle();
    // This is the template's name and not the template itself, so registerRewards() must have used
    // the same name; build() calls it before any card is made.
    lc.prefabRewards = LevelControll::kRewardsTemplate;

    auto& show = root.addComponent<LevelShow>();
    show.txtLevel = &number;
    show.txtTarget = &target;
    show.keo0 = &keo0;
    show.keo1 = &keo1;
    show.keo2 = &keo2;
    // LevelShow keeps one sprite slot per candy kind, found by the kind's collection value. The
    // pointer is written through directly, so a kind added to kAll needs a slot in spriteOf() as
    // well.
    for (const CandyKind& kind : CandyKinds::kAll) {
        *show.spriteOf(kind.collection) = GameAssets::sprite(e, std::string(kind.sprite));
    }
    show.playOn = art(e, "ui/levelNodeOpen");
    show.playOff = art(e, "ui/levelNodeLocked");
    show.play = &node;
    return root;
}

// The road of the meadow art (one tile, y down from the tile's top), from the top
// of the tile to its bottom; each tile's road joins the next one's.
struct Cubic {
    // A cubic Bezier curve: it starts at p0, ends at p3 and is pulled towards p1 and p2. The four
    // weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, which puts the middle of the
    // road's first piece at (273.75, 122.5).
    Vec2 p0, p1, p2, p3;
    Vec2 at(float t) const {
        const float u = 1 - t;
        const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
    }
};
// Each piece starts where the one before it ends, so the samples taken from them form one unbroken
// line. The road overshoots the tile by 40 at both ends, from y -40 to 1320, and meets both seams
// upright at x 360, the middle of the 720-wide art.
constexpr Cubic kRoad[] = {
    {{360, -40}, {360, 140}, {190, 120}, {180, 240}},     {{180, 240}, {170, 380}, {560, 360}, {560, 500}},
    {{560, 500}, {560, 640}, {140, 620}, {170, 760}},     {{170, 760}, {200, 900}, {540, 880}, {560, 1000}},
    {{560, 1000}, {580, 1150}, {360, 1200}, {360, 1320}},
};
constexpr int kCardsPerTile = 5;
// worldMap() writes the same 1280 as a plain number where it lays the meadow tiles, so the two
// must change together or the cards drift off the road.
constexpr float kTileHeight = 1280.0f;

// Where card i sits in the content (canvas units from the top centre): evenly
// along the road, five to a tile.
Vec2 cardPosition(std::size_t i) {
    // Worked out on the first call and kept, since the road is the same on every tile; later calls
    // just look a spot up.
    static const std::vector<Vec2> spots = [] {
        std::vector<Vec2> samples;
        for (const Cubic& c : kRoad) {
            // t stops at 199/200, because a piece's end is the next one's first sample and would
            // otherwise be there twice. The five pieces give 1000 samples.
            for (int k = 0; k < 200; ++k) samples.push_back(c.at(static_cast<float>(k) / 200.0f));
        }
        // length[k] is the distance walked along the road up to sample k, summed from short
        // straight steps. It is needed because equal steps of t are not equal distances: the curve
        // runs faster where its control points lie far apart.
        std::vector<float> length(samples.size(), 0.0f);
        for (std::size_t k = 1; k < samples.size(); ++k) {
            const float dx = samples[k].x - samples[k - 1].x, dy = samples[k].y - samples[k - 1].y;
            length[k] = length[k - 1] + std::sqrt(dx * dx + dy * dy);
        }
        std::vector<Vec2> out;
        for (int n = 0; n < kCardsPerTile; ++n) {
            // The five spots lie at 18, 38, 58, 78 and 98 percent of the road's length, a fifth
            // apart.
            const float want = length.back() * (static_cast<float>(n) + 0.9f) / kCardsPerTile;
            // Walks to the first sample at or beyond the wanted distance; the bound in the loop
            // stops it at the last sample, so the index stays valid.
            std::size_t k = 0;
            while (k + 1 < length.size() && length[k] < want) ++k;
            out.push_back(samples[k]);
        }
        return out;
    }();
    const Vec2 s = spots[i % kCardsPerTile];
    const float tile = static_cast<float>(i / kCardsPerTile);
    // From the art's measure to the canvas's: x counts from the middle instead of the left edge,
    // and y is negated because the canvas counts upwards. Card 7, for example, takes spot 2 on
    // tile 1, so its y is -(s.y + 1280).
    return {s.x - 360.0f, -(s.y + tile * kTileHeight)};
}

// What build() needs from the map to wire up MainMenu. Both point into the scene, which owns the
// objects.
struct WorldMap {
    SceneObject* panel;
    engine::ScrollBar* bar;
};

WorldMap worldMap(engine::Engine& e, SceneObject& canvas, SceneObject& shop, MainMenu& menu) {
    auto& panel = ui::stretched(e, canvas, "WorldMap");
    const auto& levels = LevelTable::game().levels();
    // A tile that is only partly used still counts in full: 12 levels give ceil(2.4) = 3 tiles,
    // 3840 units. The division must be done in floats, as whole numbers would drop the last tile.
    // No levels give a height of 0 and no meadow.
    const float height = std::ceil(static_cast<float>(levels.size()) / kCardsPerTile) * kTileHeight;

    auto& view = ui::stretched(e, panel, "Viewport");
    view.addComponent<engine::Image>().setColor(Color::hex(0x8fdc6c));
    view.addComponent<engine::RectMask2D>();
    auto& content = e.createObject("Content", &view).addComponent<engine::RectTransform>();
    content.setSizeDelta({0, height});
    // The meadow art repeats down the whole map.
    for (int tile = 0; tile * 1280.0f < height; ++tile) {
        ui::image(e, content.gameObject(), "Meadow", art(e, "ui/mapBackground"), kTop,
                  {0, -640.0f - 1280.0f * static_cast<float>(tile)}, {720, 1280})
            .setRaycastTarget(false);
    }
    // The cards along the meadow's road; the node sits on the road itself.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Vec2 at = cardPosition(i);
        // The node's offset inside the card is (-9, 15), so adding (9, -15) here brings the node,
        // not the card's centre, onto the road.
        card(e, content.gameObject(), levels[i], {at.x + 9.0f, at.y - 15.0f}, shop);
    }

    // The bar along the right edge, and the arrow that tells there is more below.
    auto& barObj = ui::rect(e, panel, "Scrollbar", kTopRight, {-22, -680}, {16, 1000});
    barObj.addComponent<engine::Image>().setColor(Color::hex(0x2a0c3c, 0.35f));
    auto& handle = e.createObject("Handle", &barObj).addComponent<engine::RectTransform>();
    handle.gameObject().addComponent<engine::Image>().setColor(SceneCommon::kGold);
    auto& bar = barObj.addComponent<engine::ScrollBar>();
    bar.setHandle(&handle);
    auto& sv = view.addComponent<engine::ScrollView>();
    sv.setContent(&content);
    sv.setVerticalScrollBar(&bar);
    auto& downButton = roundButton(e, panel, "Down", "ui/iconDown", kBottomRight, {-70, 80}, 100);
    auto& arrow = *downButton.gameObject().getComponent<engine::Image>();
    auto& mvd = downButton.gameObject().addComponent<MissionViewDown>();
    mvd.scrollbar = &bar;
    mvd.down = &arrow;
    // The bar's value falls on the way down, with 0 at the bottom. A press moves a tenth of the
    // range and stops at the end: from 0.04 it goes to 0, not to -0.06.
    downButton.addHandler([&bar] { bar.setValue(std::max(0.0f, bar.value() - 0.1f)); });

    // The top bar: back to the menu, and the title.
    auto& topBar = ui::image(e, panel, "TopBar", art(e, "ui/panel"), kTop, {0, -70}, {720, 150});
    topBar.setColor(Color::hex(0x8a4cc0));
    auto& back = roundButton(e, topBar.gameObject(), "BackButton", "ui/iconBack", {0.0f, 0.5f}, {80, 0}, 96);
    back.addHandler([&menu] { menu.GoMenu(); });
    translatedLabel(e, topBar.gameObject(), "Title", "world_map", 52, kCentre, {20, 0}, {440, 80}, kGoldTitle);
    return {&panel, &bar};
}

// Builds one shop offer: a wide button with icon, caption and price, and a line of text under it.
// isX2 picks the icon, price and description together, so the caller's caption has to match it.
engine::Button& booster(engine::Engine& e, SceneObject& parent, const char* name, bool isX2, Vec2 pos,
                        const std::string& caption) {
    auto& b = ui::button(e, parent, name, art(e, "ui/buttonWide"), kCentre, pos, {470, 128});
    auto& buy = *b.gameObject().getComponent<engine::Image>();
    ui::image(e, b.gameObject(), "Icon", art(e, isX2 ? "ui/iconStar" : "ui/iconPlay"), {0.0f, 0.5f}, {62, 4}, {68, 68})
        .setRaycastTarget(false);
    label(e, b.gameObject(), "Caption", caption, 30, {0.0f, 0.5f}, {200, 6}, {190, 90},
          {.outline = 3.5f, .align = engine::TextAnchor::kMiddleLeft})
        .setLineSpacing(0.9f);
    ui::image(e, b.gameObject(), "Coin", art(e, "ui/iconCoin"), {1.0f, 0.5f}, {-50, 4}, {46, 46})
        .setRaycastTarget(false);
    auto& price = label(e, b.gameObject(), "Price", "", 32, {1.0f, 0.5f}, {-120, 6}, {90, 50},
                        {.colour = SceneCommon::kGold, .outline = 3.5f, .align = engine::TextAnchor::kMiddleRight});
    // The line belongs to the card and not to the button, 80 under the button's centre. For the
    // button at 95 it spans 32 down to -2, between that button's lower edge at 31 and the next
    // one's upper edge at -21; closer buttons would cover it.
    auto& info = label(e, parent, std::string(name) + "Info", "", 24, kCentre, {0, pos.y - 80}, {520, 34},
                       {.colour = Color::hex(0xd0206a), .outline = 0.0f});
    auto& bc = b.gameObject().addComponent<BuyControll>();
    bc.isX2 = isX2;
    bc.time = MapScene::kExtraSeconds;
    bc.buy = &buy;
    bc.buyOn = art(e, "ui/buttonWide");
    bc.buyOff = art(e, "ui/buttonWideDisabled");
    bc.price = isX2 ? MapScene::kDoublePrice : MapScene::kTimePrice;
    bc.txtPrice = &price;
    bc.info = &info;
    bc.description = isX2 ? I18n::Fields()["double_points_does"]
                          : I18n::withValue("extra_time_does", std::to_string(MapScene::kExtraSeconds));
    bc.descriptionColour = SceneCommon::kInk;
    bc.messageColour = Color::hex(0xd0206a);
    return b;
}

SceneObject& shopPanel(engine::Engine& e, SceneObject& canvas, SceneObject& loading) {
    auto& panel = ui::stretched(e, canvas, "Shop");
    panel.addComponent<engine::Image>().setColor(Color::hex(0x1a0628, 0.6f));
    panel.addComponent<engine::Button>();  // the dim takes the presses meant for the map
    auto& cardImage = ui::image(e, panel, "Card", art(e, "ui/panel"), kCentre, {0, -20}, {600, 820});
    SceneObject& c = cardImage.gameObject();
    auto& title = label(e, c, "Title", "", 60, kTop, {0, -90}, {520, 80}, kGoldTitle);
    auto& mission = label(e, c, "Mission", "", 30, kTop, {0, -160}, {520, 44}, kInkText);
    auto& heading = panel.addComponent<ShopHeading>();
    heading.title = &title;
    heading.mission = &mission;
    translatedLabel(e, c, "Boosters", "shop", 34, kTop, {0, -225}, {520, 44}, kHeading);
    const auto& words = I18n::Fields();
    booster(e, c, "DoublePoints", true, {0, 95}, words["double_points"]);
    // The line break splits the caption in two, the seconds above the words, to fit the label's
    // 190 units. The number comes from the same constant that BuyControll gets as its time.
    booster(e, c, "ExtraSeconds", false, {0, -85},
            "+" + std::to_string(MapScene::kExtraSeconds) + "\n" + words["extra_seconds"]);

    // A counter of the lives the shop shows; nothing else reads it.
    auto& lives = ui::rect(e, c, "Lives", kTopRight, {-80, -40}, {110, 50});
    ui::image(e, lives, "Heart", art(e, "ui/iconStar"), {0.0f, 0.5f}, {22, 0}, {40, 40}).setRaycastTarget(false);
    auto& units = label(e, lives, "Units", "", 30, {0.0f, 0.5f}, {70, 2}, {60, 44}, {.colour = SceneCommon::kGold});
    lives.addComponent<ItemManager>().unitsItem = &units;
    lives.setActive(false);

    auto& play = wideButton(e, c, "PlayButton", "play", kBottom, {0, 120}, {360, 140}, 56);
    auto& shop = panel.addComponent<Shop>();
    shop.playButton = &play;
    // The loading cover has to exist by now, which is why build() makes it before the shop
    // although it draws on top of it.
    shop.panelGray = loading.handle();
    auto& close = roundButton(e, c, "Close", "ui/iconClose", kTopRight, {-10, -10}, 92);
    close.addHandler([&panel] { panel.setActive(false); });

    // The gold held, on the card's top edge across from the close button: it shows
    // exactly while the shop does, and over nothing of the map.
    auto& gold = ui::image(e, c, MainMenu::kGoldCoinsName, art(e, "ui/pill"), kTopLeft, {150, -2}, {236, 68});
    ui::image(e, gold.gameObject(), "Coin", art(e, "ui/iconCoin"), {0.0f, 0.5f}, {38, 2}, {54, 54})
        .setRaycastTarget(false);
    auto& goldText = label(e, gold.gameObject(), "Amount", "0", 38, kCentre, {24, 2}, {170, 58}, kInkText);
    gold.gameObject().addComponent<GoldLabel>().text = &goldText;
    panel.setActive(false);
    return panel;
}

SceneObject& loadingOverlay(engine::Engine& e, SceneObject& canvas) {
    auto& cover = ui::stretched(e, canvas, "Loading");
    cover.addComponent<engine::Image>(art(e, "ui/panelGray"));
    // A button with no handler: it swallows the presses so that nothing under the cover reacts
    // while it is up.
    cover.addComponent<engine::Button>();
    ui::stretched(e, cover, "Shade").addComponent<engine::Image>().setColor(Color::hex(0x2a0c3c, 0.75f));
    translatedLabel(e, cover, "Text", "loading", 48, kCentre, {0, -170}, {500, 70}, {.outline = 4.0f});
    // The spinner: its dots' units are a hundredth of the canvas's, so they circle
    // a point 20 canvas units below where they start.
    auto& spinner = ui::rect(e, cover, "Spinner", kCentre, {0, 0}, {2, 2});
    spinner.transform().setLocalScale({100, 100, 1});
    // Made before the dots, so that what is put in here draws behind them. As a child of the
    // spinner it shares the dots' scale of 100.
    auto& trails = ui::stretched(e, spinner, "Trails");
    const Color colours[] = {Color::hex(0xff5fa8), Color::hex(0xffd23f), Color::hex(0x6cd0ff)};
    for (int i = 0; i < 3; ++i) {
        // With the spinner's scale the dots are 40 canvas units wide and start at x -90, 0 and 90,
        // 20 above the centre. The loop's count of three has to match the colours' array.
        auto& dot = ui::image(e, spinner, "ItemLoading", art(e, "ui/pathDot"), kCentre,
                              {0.9f * static_cast<float>(i - 1), 0.2f}, {0.4f, 0.4f});
        dot.setColor(colours[i]);
        dot.setRaycastTarget(false);
        dot.gameObject().addComponent<ItemLoading>().trailParent = trails.handle();
    }
    cover.setActive(false);
    return cover;
}

SceneObject& quitPanel(engine::Engine& e, SceneObject& canvas, MainMenu& menu) {
    auto& panel = ui::stretched(e, canvas, "Quit");
    panel.addComponent<engine::Image>().setColor(Color::hex(0x1a0628, 0.6f));
    panel.addComponent<engine::Button>();
    auto& c = ui::image(e, panel, "Card", art(e, "ui/panel"), kCentre, {0, 0}, {560, 460}).gameObject();
    translatedLabel(e, c, "Question", "quit_question", 50, kTop, {0, -140}, {480, 140}, kInkText);
    // No handlers are attached here: the two buttons are handed to MainMenu, which is why this
    // builder takes the menu and must run after it is created.
    menu.yes = &wideButton(e, c, "Yes", "yes", kBottom, {-125, 110}, {220, 110}, 44);
    menu.no = &wideButton(e, c, "No", "no", kBottom, {125, 110}, {220, 110}, 44);
    panel.setActive(false);
    return panel;
}

}  // namespace

void build(engine::Engine& e) {
    // Has to come first: registerRewards() and the panel builders fetch their art as they run.
    GameAssets::load(e);
    SceneCommon::soundPlayer(e);
    registerRewards(e);
    menuCamera(e);
    // A won level was just left through Next: a good moment to ask for a rating.
    const bool afterAWin = GameData::NextLevel;

    auto& canvas = ui::canvas(e, "Canvas");
    auto& controller = e.createObject("MainMenu");
    // Its fields are still empty at this point. The map and the quit question need the component
    // itself, and the panels it is to control are set at the end of build().
    auto& menu = controller.addComponent<MainMenu>();
    // Built in drawing order: map and menu at the back, the overlays above them.
    auto& loading = loadingOverlay(e, canvas);
    auto& shop = shopPanel(e, canvas, loading);
    auto map = worldMap(e, canvas, shop, menu);

    auto& menuPanel = ui::stretched(e, canvas, "Menu");
    // A lighter shade than the other menus', and the backdrop keeps presses off the map.
    menuBackdrop(e, menuPanel, 0.35f, true);
    ui::image(e, menuPanel, "Logo", art(e, "logo/fizzmarrow"), kTop, {0, -300}, {660, 205}).setPreserveAspect(true);
    auto& play = wideButton(e, menuPanel, "Play", "play", kCentre, {0, -40}, {400, 150}, 64);
    play.addHandler([&menu] { menu.GoMap(); });
    auto& bouncer = play.gameObject().addComponent<Bouncer>();
    bouncer.objectToBounce = play.gameObject().getComponent<engine::RectTransform>();
    auto& sound = roundButton(e, menuPanel, "Sound", "ui/iconSoundOn", kBottom, {-150, 230});
    sound.addHandler([&menu] { menu.soundClick(); });
    auto& freeGold = roundButton(e, menuPanel, "FreeGold", "ui/iconCoin", kBottom, {0, 230});
    freeGold.addHandler([&menu] { menu.FreeGold(); });
    auto& manager = menuPanel.addComponent<MainMenuManager>();
    // The way to the withdrawal screen (the crypto panel leads there too).
    auto& withdraw = wideButton(e, menuPanel, "Withdraw", "withdraw", kCentre, {0, -210}, {340, 110}, 44);
    withdraw.addHandler([&manager] { manager.loadLevel(SceneIds::kWithdraw.index); });
    auto& more = roundButton(e, menuPanel, "MoreGames", "ui/iconStar", kBottom, {150, 230});
    more.addHandler([&manager] { manager.openShop(); });
    // The crypto panel's door: shown once its scene is part of the game.
    auto& crypto = roundButton(e, menuPanel, "Crypto", "ui/iconCoin", kTopRight, {-80, -80}, 100);
    crypto.addHandler([&manager] { manager.loadLevel(SceneIds::kCrypto.index); });
    crypto.gameObject().setActive(e.scenes().byIndex(SceneIds::kCrypto.index) != nullptr);
    // The leaderboard: the press signs in and reports the best level, and opens the board.
    auto& boardButton = roundButton(e, menuPanel, "Leaderboard", "ui/iconTrophy", kTopLeft, {80, -80}, 100);
    auto& myBoard = boardButton.gameObject().addComponent<MyBoard>();
    // The panel takes the board's name from MyBoard, so the score is reported to the same
    // leaderboard that the panel shows.
    auto& boardPanel = LeaderboardPanelBuilder::build(e, canvas, myBoard.leaderboard);
    boardButton.addHandler([&myBoard, &boardPanel] {
        // Without game services the sign-in and the report are skipped, but the panel opens all
        // the same.
        if (engine::GameServices::currentOrNull()) myBoard.UpLeaderBoad();
        boardPanel.Open();
    });

    auto& quit = quitPanel(e, canvas, menu);
    // The shop, the question and the loading cover draw over the map and the menu:
    // later siblings draw on top.
    for (SceneObject* o : {&shop, &boardPanel.gameObject(), &quit, &loading}) {
        // Taking an overlay out and putting it back makes it the canvas's last child, so this list
        // is the drawing order from back to front: the shop lowest, the loading cover over
        // everything. A new overlay needs its place in this list.
        o->setParent(nullptr);
        o->setParent(&canvas);
    }

    menu.loading = loading.handle();
    menu.worldMap = map.panel->handle();
    menu.scrollbar = map.bar;
    menu.Menu = menuPanel.handle();
    menu.Shop = shop.handle();
    menu.Quit = quit.handle();
    // Tells the caller whether there was something to close: true when the leaderboard was open
    // and has now been closed, false when it was not open and the caller may go on to something
    // else.
    menu.closePanel = [&boardPanel] {
        if (!boardPanel.gameObject().activeSelf()) return false;
        boardPanel.Close();
        return true;
    };
    // The handle is to the icon inside the button and not to the button, since the on and off
    // pictures are swapped there. The child is looked up by name, so roundButton() must go on
    // naming it kButtonIcon.
    menu.Sound = sound.gameObject().findChild(kButtonIcon)->handle();
    menu.soundOn = art(e, "ui/iconSoundOn");
    menu.soundOff = art(e, "ui/iconSoundOff");

    // Asked at once, over the map: the menu panel (whose manager asks too) stays hidden
    // after a win until the player goes back to it.
    if (afterAWin) {
        if (auto* prompt = engine::RatePrompt::currentOrNull()) {
            // The win is logged before the question is asked, so that it is already on record when
            // the prompt decides whether it is due. With no prompt service nothing happens.
            prompt->logEvent();
            prompt->showIfDue();
        }
    }
}

}  // namespace MapScene
