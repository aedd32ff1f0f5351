/*
 * Draws the house ad card: a dimmed backdrop, a panel with the logo and a column of the player's
 * coming levels, and a round close button. build() creates the widgets and hands the close button,
 * its cross and its countdown label back to the ad service, which drives them from then on. The
 * levels come from HouseAdContent, so the content argument is left unnamed and unused.
 */
#include "game/scenes/HouseAdCard.h"

#include <string>

#include "game/levels/HouseAdContent.h"
#include "game/levels/LevelTable.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/SceneCommon.h"
#include "game/scenes/SceneWidgets.h"
#include "game/state/CandyKinds.h"
#include "game/ui/I18n.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/UiFactory.h"

namespace HouseAdCard {

namespace {

using engine::Color;
namespace ui = engine::ui;
using namespace SceneCommon;  // the anchors and the palette
using namespace SceneWidgets;

constexpr engine::Vec2 kPanelAt{0, -30};
constexpr engine::Vec2 kPanelSize{620, 860};
constexpr engine::Vec2 kLevelSize{540, 168};
// From the top of one level card to the top of the next: 186 - 168 leaves a gap of 18. Three cards
// would end 190 + 3 * 168 + 2 * 18 = 730 below the panel's top, within its 860.
constexpr float kLevelPitch = 186;
constexpr float kLevelsTop = -190;

// One coming level: its node and number, its mission, its time.
void levelCard(engine::Engine& e, engine::SceneObject& list, const LevelDefinition& level) {
    // The position is left at zero because the column's layout group places the card.
    auto& back =
        ui::image(e, list, "Level" + std::to_string(level.number), art(e, "ui/panel"), kTop, {0, 0}, kLevelSize);
    back.setColor(Color::hex(0xfff1f8));
    back.setRaycastTarget(false);
    engine::SceneObject& c = back.gameObject();
    ui::image(e, c, "Node", art(e, "ui/levelNodeOpen"), {0.0f, 0.5f}, {84, 6}, {124, 124}).setRaycastTarget(false);
    label(e, c, "Number", std::to_string(level.number), 52, {0.0f, 0.5f}, {84, 8}, {120, 70}, {.outline = 5.0f});
    const auto& words = I18n::Fields();
    label(e, c, "Title", words["level"] + " " + std::to_string(level.number), 34, kTopLeft, {330, -42}, {300, 46},
          kInkLeft);
    if (level.missionType == GameData::MISSIONTYPE::SCORE) {
        label(e, c, "Target", words["target"] + ": " + std::to_string(level.targetScore), 28, kTopLeft, {330, -108},
              {300, 44}, {.colour = Color::hex(0x8a3cb0), .outline = 0.0f, .align = engine::TextAnchor::kMiddleLeft});
    } else {
        // Each goal: the candy and how many of it.
        float x = 200;
        // A level of any mission type other than SCORE must have its collection set, since it is
        // dereferenced without a check.
        for (const GameData::Collection& goal : *level.collection) {
            const CandyKind* kind = CandyKinds::of(goal.KeoCollection);
            // A goal without a known candy is skipped before x moves on, so it leaves no hole in
            // the row.
            if (!kind) continue;
            auto& candy = ui::image(e, c, "Goal", GameAssets::sprite(e, std::string(kind->sprite)), kTopLeft, {x, -108},
                                    {60, 60});
            candy.setPreserveAspect(true);
            candy.setRaycastTarget(false);
            label(e, candy.gameObject(), "Count", std::to_string(goal.Count), 28, {1.0f, 0.5f}, {40, 0}, {70, 40},
                  kInkLeft);
            // A candy centred at 200 spans 170 to 230 and its count 235 to 305; the next candy,
            // centred at 340, starts at 310. A wider candy or count needs a larger step.
            x += 140;
        }
    }
    translatedLabel(e, c, "TimeCaption", "time_caption", 20, kTopRight, {-62, -50}, {110, 26},
                    {.colour = Color::hex(0x8a3cb0), .outline = 0.0f});
    label(e, c, "Time", std::to_string(level.seconds), 44, kTopRight, {-62, -98}, {110, 56},
          {.colour = SceneCommon::kGold});
}

}  // namespace

engine::HouseAdService::CardParts build(engine::Engine& e, engine::SceneObject& card,
                                        const engine::HouseAdService::CardContent&) {
    // The card dims the screen as the game's own panels do; a press on it anywhere is
    // a press on the ad.
    if (engine::SceneObject* body = card.findChild("Body")) {
        // Both the body and its image are optional here: without either, the card is built
        // undimmed.
        if (auto* dim = body->getComponent<engine::Image>()) dim->setColor(Color::hex(0x1a0628, 0.85f));
    }
    engine::SceneObject& p = panel(e, card, "Panel", kCentre, kPanelAt, kPanelSize);
    // Lets presses pass through to the card behind; otherwise the panel would swallow most presses
    // meant for the ad.
    p.getComponent<engine::Image>()->setRaycastTarget(false);
    ui::image(e, p, "Logo", art(e, "logo/fizzmarrow"), kTop, {0, 20}, {500, 156}).setPreserveAspect(true);
    translatedLabel(e, p, "Heading", "next_levels", 40, kTop, {0, -150}, {540, 56}, kInkText);

    // The coming levels in a column under the heading.
    const auto levels = HouseAdContent::upcoming();
    // Given no height, so its position is the line where the first card's top goes and the cards
    // run down from there.
    auto& list = ui::rect(e, p, "Levels", kTop, {0, kLevelsTop}, {kLevelSize.x, 0});
    auto& column = list.addComponent<engine::VerticalLayoutGroup>();
    // Keeps each level card at its own width instead of letting the column set it.
    column.controlChildWidth = false;
    column.spacing = kLevelPitch - kLevelSize.y;
    for (const LevelDefinition* level : levels) levelCard(e, list, *level);
    // With no level left to show, the column stays empty and this text fills its place.
    if (levels.empty()) {
        translatedLabel(e, p, "AllWon", "all_levels_won", 36, kTop, {0, -400}, {540, 300}, kInkText);
    }

    // The round close button on the panel's corner: the seconds left, then its cross.
    engine::HouseAdService::CardParts parts;
    // Placed from the panel's centre: x is 0 + 310 - 16 = 294 and y is -30 + 430 - 16 = 384. The
    // button is 104 wide, so it stands 36 out over the corner, and it follows if the panel's place
    // or size changes.
    parts.close = &roundButton(e, card, "Close", "ui/iconClose", kCentre,
                               {kPanelAt.x + kPanelSize.x / 2 - 16, kPanelAt.y + kPanelSize.y / 2 - 16}, 104);
    parts.close->disabledTint = {0.92f, 0.92f, 0.92f, 1.0f};  // counting, not greyed out
    parts.closeMark = parts.close->gameObject().findChild(kButtonIcon);
    // Lies over the icon on the same button and starts empty; the service writes the seconds into
    // it.
    parts.countdown =
        &label(e, parts.close->gameObject(), "Countdown", "", 54, kCentre, {0, 4}, {104, 104}, {.outline = 4.0f});
    return parts;
}

}  // namespace HouseAdCard
