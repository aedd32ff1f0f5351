/*
 * Builds the options screen as a tree of widgets and ties each control to the state it changes.
 * build makes the camera, canvas and card, then one OptionsManager, which the difficulty buttons,
 * the time switch and the back button call. The motion switch and the language button bypass it
 * and go straight to ReduceMotion and I18n. The network grid is built without children: the
 * manager gets the grid, the button template's name and the time toggle through its fields.
 * Handlers hold plain references to the manager, so it must live as long as the buttons do.
 */
#include "game/scenes/OptionsScene.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/records/DifficultyManager.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/SceneCommon.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/I18n.h"
#include "game/ui/OptionsManager.h"
#include "game/ui/ReduceMotion.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiFactory.h"

namespace OptionsScene {

namespace {

using engine::SceneObject;
using engine::Vec2;
namespace ui = engine::ui;
using SceneCommon::kCentre;
using SceneCommon::kTop;
using SceneCommon::kTopLeft;
using SceneWidgets::art;

// Shared by the button template and the grid's cells, so the two sizes cannot drift apart.
constexpr Vec2 kChainCell{136, 136};

// One network button: the hexagon face (blue until chosen) and the network's logo.
void registerChainItem(engine::Engine& e) {
    // The template stays in the engine's resources, so a second build of the scene finds it and
    // must not register it again.
    if (e.resources().get<engine::ObjectTemplate>(OptionsManager::kChainItemTemplate)) return;
    e.resources().addTemplate(OptionsManager::kChainItemTemplate, [&e](SceneObject& root) {
        root.addComponent<engine::RectTransform>().setSizeDelta(kChainCell);
        root.addComponent<engine::Image>().setPreserveAspect(true);
        root.addComponent<engine::Button>();
        // The logo starts without a sprite and lets presses through to the hexagon, which carries
        // the button.
        ui::image(e, root, OptionsManager::kChainItemIcon, nullptr, kCentre, {0, 0}, {100, 100})
            .setRaycastTarget(false);
    });
}

// A difficulty button: named and tagged as the manager looks for it.
void difficultyButton(engine::Engine& e, SceneObject& parent, OptionsManager& manager, const std::string& value,
                      const char* captionKey, float x) {
    // The object's name is the difficulty value itself, the same string the press hands to
    // setDifficulty, so renaming the object breaks the link between them.
    auto& b = ui::button(e, parent, value, art(e, "options/panel_normal"), kTop, {x, -680}, {170, 96});
    b.gameObject().setTag(OptionsManager::kDifficultyTag);
    SceneWidgets::translatedLabel(e, b.gameObject(), "Text", captionKey, 32, kCentre, {0, 4}, {160, 80},
                                  SceneWidgets::kInkText);
    // The value is captured by copy because the handler runs long after the parameter is gone.
    b.addHandler([&manager, value] { manager.setDifficulty(value); });
}

// A switch (the time switch, less motion): a track with its knob on the left (off)
// or on the right (on).
engine::Toggle& timeSwitch(engine::Engine& e, SceneObject& parent, std::string name, float y) {
    // Only y varies, so both switches line up in one column, each at the y of its own heading.
    auto& root = ui::rect(e, parent, std::move(name), kTop, {120, y}, {150, 70});
    auto& off = ui::image(e, root, "Off", art(e, "ui/buttonWideDisabled"), kCentre, {0, 0}, {150, 70});
    ui::image(e, off.gameObject(), "Knob", art(e, "ui/buttonRound"), {0.0f, 0.5f}, {35, 2}, {62, 62})
        .setRaycastTarget(false);
    auto& on = ui::image(e, root, "On", art(e, "ui/buttonWide"), kCentre, {0, 0}, {150, 70});
    ui::image(e, on.gameObject(), "Knob", art(e, "ui/buttonRoundSelected"), {1.0f, 0.5f}, {-35, 2}, {62, 62})
        .setRaycastTarget(false);
    auto& toggle = root.addComponent<engine::Toggle>();
    // The two faces lie on the same spot and the toggle picks between them: the check is the "On"
    // track, the off face the "Off" one. No starting state is set here; that is left to the
    // caller.
    toggle.setCheck(&on.gameObject());
    toggle.setOffFace(&off.gameObject());
    return toggle;
}

// A language in its own words, as its speakers look for it in a list.
std::string languageName(const std::string& code) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"EN", "English"},  {"DE", "Deutsch"}, {"FR", "Français"},   {"ES", "Español"},         {"PT", "Português"},
        {"IT", "Italiano"}, {"RU", "Русский"}, {"VI", "Tiếng Việt"}, {"IN", "Bahasa Indonesia"}};
    // Codes are compared exactly, capitals included. One that is not in the table is shown as it
    // stands: "DE" gives "Deutsch", but "de" stays "de".
    for (const auto& [c, name] : kNames) {
        if (code == c) return name;
    }
    return code;
}

// Less motion, and the language: a press on the language button takes the next one.
void motionAndLanguage(engine::Engine& e, SceneObject& card) {
    SceneWidgets::translatedLabel(e, card, "MotionHeading", "reduce_motion", 34, kTop, {-110, -852}, {300, 50},
                                  SceneWidgets::kHeading);
    auto& motion = timeSwitch(e, card, "MotionSwitch", -852);
    // Set before the handler is added, so showing the stored choice does not write it back through
    // ReduceMotion::set.
    motion.setIsOn(ReduceMotion::on(), false);
    motion.addHandler([](bool on) { ReduceMotion::set(on); });

    SceneWidgets::translatedLabel(e, card, "LanguageHeading", "language", 34, kTop, {-110, -930}, {300, 50},
                                  SceneWidgets::kHeading);
    // With no language chosen yet, English counts as the current one, both for the caption and for
    // finding the next language.
    auto current = [] {
        const std::string chosen = I18n::ChosenLanguage();
        return chosen.empty() ? std::string("EN") : chosen;
    };
    auto& language = ui::button(e, card, "LanguageButton", art(e, "ui/buttonWide"), kTop, {150, -930}, {210, 76},
                                languageName(current()), 30);
    // The current language is read again at each press, so repeated presses walk on through the
    // list.
    language.addHandler([&language, current] {
        const std::vector<std::string> codes = I18n::AvailableLanguages();
        auto at = std::find(codes.begin(), codes.end(), current());
        // Wraps from the last code to the first, and an unlisted code also leads to the first.
        // With EN, DE, FR in the list, DE leads to FR and FR to EN. The test for end() must come
        // first, as at + 1 may not be formed from it.
        const std::string next = (at == codes.end() || at + 1 == codes.end()) ? codes.front() : *(at + 1);
        I18n::ChooseLanguage(next);
        // The caption is a language's own name, not a translation key, so it is changed by hand
        // here.
        if (auto* caption = language.gameObject().getComponentInChildren<engine::Text>())
            caption->setText(languageName(next));
    });
}

}  // namespace

void build(engine::Engine& e) {
    GameAssets::load(e);
    SceneCommon::soundPlayer(e);
    registerChainItem(e);
    SceneWidgets::menuCamera(e);
    auto& canvas = ui::canvas(e, "Canvas");
    SceneWidgets::menuBackdrop(e, canvas);

    // Rows on the card are placed by their distance below its top edge. The lowest sits at -930,
    // inside the height of 1060; a new row needs the card or the offsets adjusted.
    auto& card = SceneWidgets::panel(e, canvas, "OptionsPanel", kCentre, {0, -30}, {660, 1060});
    // Made before the controls, since their handlers capture it by reference.
    auto& manager = e.createObject("OptionsManager").addComponent<OptionsManager>();
    SceneWidgets::translatedLabel(e, card, "Title", "options", 56, kTop, {0, -100}, {520, 80},
                                  SceneWidgets::kGoldTitle);

    // The chosen network and the balance in it; the scene's texts until a list is in.
    SceneWidgets::translatedLabel(e, card, "NetworkHeading", "network", 34, kTop, {0, -175}, {520, 44},
                                  SceneWidgets::kHeading);
    auto& coin =
        SceneWidgets::label(e, card, "SelectedCoin", "-", 36, kTop, {0, -225}, {560, 50}, SceneWidgets::kInkText);
    coin.setRichText(true);
    auto& amount = SceneWidgets::label(e, card, "Amount", "-", 34, kTop, {0, -275}, {560, 50}, SceneWidgets::kInkText);
    amount.setRichText(true);

    // Room for four cells across (4 * 136 + 3 * 14 = 586 of 600) and two rows (2 * 136 + 14 = 286
    // of 290). More networks than eight would need a larger box or smaller cells.
    auto& grid = ui::rect(e, card, "Networks", kTop, {0, -440}, {600, 290});
    auto& layout = grid.addComponent<engine::GridLayoutGroup>();
    layout.cellSize = kChainCell;
    layout.spacing = {14, 14};
    layout.columns = 0;

    SceneWidgets::translatedLabel(e, card, "DifficultyHeading", "difficulty", 34, kTop, {0, -600}, {520, 44},
                                  SceneWidgets::kHeading);
    // Buttons 170 wide at steps of 185 leave a gap of 15 between neighbours.
    difficultyButton(e, card, manager, DifficultyManager::EASY, "easy", -185);
    difficultyButton(e, card, manager, DifficultyManager::MEDIUM, "medium", 0);
    difficultyButton(e, card, manager, DifficultyManager::HARD, "hard", 185);

    SceneWidgets::translatedLabel(e, card, "TimeHeading", "time_switch", 34, kTop, {-110, -775}, {300, 50},
                                  SceneWidgets::kHeading);
    auto& toggle = timeSwitch(e, card, "TimeSwitch", -775);
    toggle.addHandler([&manager](bool on) { manager.onChangeTimeSetter(on); });

    motionAndLanguage(e, card);

    // These fields are filled only now, when the toggle and the grid exist; code that runs while
    // the manager is being added cannot rely on them.
    manager.toggleOption = &toggle;
    manager.prefabListItem = OptionsManager::kChainItemTemplate;
    manager.containerListItems = grid.handle();

    // Pinned to the canvas, not the card, so it stays in the screen's corner wherever the card is
    // moved.
    auto& back = SceneWidgets::roundButton(e, canvas, "BackButton", "ui/iconBack", kTopLeft, {80, -80}, 100);
    back.addHandler([&manager] { manager.goBack(); });
}

}  // namespace OptionsScene
