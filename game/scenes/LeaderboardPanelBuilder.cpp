/*
 * Builds the leaderboard overlay and hands its LeaderboardPanel every widget it has to fill or
 * show. A dimmed root covers the canvas and holds a card with the name field, the scrolling list,
 * the player's own row, a spinner and a message. row() makes both the list's rows and the player's
 * own, so the panel can fill them alike. Texts that depend on the board start empty, and the whole
 * overlay starts hidden.
 */
#include "game/scenes/LeaderboardPanelBuilder.h"

#include "game/backend/LeaderboardPanel.h"
#include "game/scenes/SceneCommon.h"
#include "game/scenes/SceneWidgets.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiFactory.h"

namespace LeaderboardPanelBuilder {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::TextAnchor;
using engine::Vec2;
using SceneCommon::kBottom;
using SceneCommon::kCentre;
using SceneCommon::kTop;
using SceneCommon::kTopRight;
using SceneWidgets::LabelStyle;
namespace ui = engine::ui;

constexpr float kRowWidth = 580.0f;
constexpr float kRowHeight = 60.0f;
// From the top of one row to the top of the next; the 6 beyond the row's height become the
// column's spacing.
constexpr float kRowStep = 66.0f;
constexpr float kListTop = 10.0f;
// What the service takes: 24 characters.
constexpr std::size_t kNameLimit = 24;

// The purple of the list's column heads and of the player's own row's caption.
constexpr Color kPurple = Color::hex(0x8a4cc0);
constexpr LabelStyle kHead{.colour = kPurple, .outline = 0.0f};

// Rank, name and best level across one row; the podium's ranks in gold.
LeaderboardPanel::Row row(engine::Engine& e, SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 at,
                          Vec2 size, Color tint, float fontSize) {
    // The columns are laid out for a width of 580: rank from 10 to 94, name from 100 to 440, score
    // from 458 to 558. The score is measured from the right edge and the others from the left, so
    // a narrower row would push the score into the name.
    auto& back = ui::image(e, parent, name, SceneWidgets::art(e, "ui/pill"), anchor, at, size);
    back.setColor(tint);
    back.setRaycastTarget(false);
    SceneObject& o = back.gameObject();
    LeaderboardPanel::Row r;
    r.object = o.handle();
    const float h = size.y;
    r.rank = &SceneWidgets::label(e, o, "Rank", "", fontSize, {0.0f, 0.5f}, {52, 2}, {84, h}, SceneWidgets::kInkText);
    LabelStyle nameStyle = SceneWidgets::kInkLeft;
    nameStyle.bold = false;
    r.name = &SceneWidgets::label(e, o, "Name", "", fontSize, {0.0f, 0.5f}, {100 + 170, 2}, {340, h}, nameStyle);
    // Keeps a long name on one line, as a second one would not fit the row's height.
    r.name->setWrap(false);
    r.score = &SceneWidgets::label(e, o, "Score", "", fontSize, {1.0f, 0.5f}, {-72, 2}, {100, h},
                                   {.colour = SceneCommon::kInk, .outline = 0.0f, .align = TextAnchor::kMiddleRight});
    return r;
}

}  // namespace

// The canvas owns everything made here, and the returned reference is good only while the root
// exists. The caller gets the panel inactive and has to have it shown.
LeaderboardPanel& build(engine::Engine& e, SceneObject& canvas, const std::string& leaderboard) {
    auto& root = ui::stretched(e, canvas, "Leaderboard");
    root.addComponent<engine::Image>().setColor(Color::hex(0x1a0628, 0.6f));
    root.addComponent<engine::Button>();  // the dim takes the presses meant for the menu
    auto& panel = root.addComponent<LeaderboardPanel>();
    panel.leaderboard = leaderboard;

    SceneObject& card = SceneWidgets::panel(e, root, "Card", kCentre, {0, -10}, {660, 1080});
    SceneWidgets::translatedLabel(e, card, "Title", "leaderboard", 58, kTop, {0, -80}, {520, 84},
                                  SceneWidgets::kGoldTitle);
    auto& close = SceneWidgets::roundButton(e, card, "Close", "ui/iconClose", kTopRight, {-10, -10}, 92);
    // The lambda refers to the component on the root, not to a local, so it outlives this
    // function; the button is a descendant of that root.
    close.addHandler([&panel] { panel.Close(); });

    // The player's name on the boards, and the button that keeps it.
    panel.nameField =
        &SceneWidgets::textField(e, card, "NameField", "leaderboard_name_placeholder", kTop, {-80, -162}, {420, 76},
                                 engine::TextContent::kPlain, static_cast<int>(kNameLimit), 32);
    // Submitting the field and pressing the save button lead to the same SaveName, so both ways of
    // saving behave alike.
    panel.nameField->onSubmit([&panel](engine::TextField&) { panel.SaveName(); });
    auto& save = SceneWidgets::wideButton(e, card, "SaveName", "leaderboard_save", kTop, {215, -162}, {150, 80}, 32);
    save.addHandler([&panel] { panel.SaveName(); });

    // The heads stand over the rows' columns, counted from the centre instead of the left edge:
    // the rank is 52 - 290 = -238 and the name 270 - 290 = -20. Moving a column in row() means
    // moving its head here.
    SceneWidgets::translatedLabel(e, card, "RankHead", "leaderboard_rank", 24, kTop, {-238, -232}, {90, 36}, kHead);
    LabelStyle nameHead = kHead;
    nameHead.align = TextAnchor::kMiddleLeft;
    SceneWidgets::translatedLabel(e, card, "NameHead", "leaderboard_player", 24, kTop, {-20, -232}, {340, 36},
                                  nameHead);
    LabelStyle levelHead = kHead;
    levelHead.align = TextAnchor::kMiddleRight;
    SceneWidgets::translatedLabel(e, card, "LevelHead", "level", 24, kTop, {220, -232}, {120, 36}, levelHead);

    // The list: a masked viewport that scrolls its rows.
    auto& view = ui::rect(e, card, "List", kTop, {0, -567}, {kRowWidth + 20, 620});
    view.addComponent<engine::Image>().setColor({kPurple.r, kPurple.g, kPurple.b, 0.08f});
    view.addComponent<engine::RectMask2D>();
    auto& content = e.createObject("Content", &view).addComponent<engine::RectTransform>();
    // The height is reserved for a full board. With 10 rows it would be 10 * 66 + 10 = 670, while
    // the last row ends at 10 + 10 * 60 + 9 * 6 = 664, so a margin of 6 stays below it.
    content.setSizeDelta({0, kRowStep * LeaderboardPanel::kRows + kListTop});
    auto& scroll = view.addComponent<engine::ScrollView>();
    scroll.setContent(&content);
    // The rows stand in a column from the top; a row the board has no entry for is
    // hidden and takes no room.
    auto& column = content.gameObject().addComponent<engine::VerticalLayoutGroup>();
    // Rows keep their 580 inside a viewport 20 wider.
    column.controlChildWidth = false;
    column.spacing = kRowStep - kRowHeight;
    column.padding.top = kListTop;
    for (int i = 0; i < LeaderboardPanel::kRows; ++i) {
        // The first three rows are gold; below them the white alternates in strength, 0.75 for the
        // fourth row and 0.95 for the fifth, so neighbouring rows can be told apart.
        const Color tint = i < 3 ? Color::hex(0xffe27a) : Color::hex(0xffffff, i % 2 ? 0.75f : 0.95f);
        // Rows are added in rank order, first place at index 0; their position is zero because the
        // column places them.
        panel.rows.push_back(row(e, content.gameObject(), "Row" + std::to_string(i + 1), kTop, {0, 0},
                                 {kRowWidth, kRowHeight}, tint, 28));
    }
    panel.list = view.handle();

    // The player's own row, wherever the player ranks.
    LabelStyle you = kHead;
    you.align = TextAnchor::kMiddleLeft;
    SceneWidgets::translatedLabel(e, card, "YouHead", "leaderboard_you", 24, kBottom, {-150, 190}, {260, 36}, you);
    // Stands on the card itself, outside the list, so it stays in view while the list scrolls.
    panel.own = row(e, card, "Own", kBottom, {0, 130}, {kRowWidth, 78}, Color::hex(0x6cd0ff), 30);

    // The spinner: three dots that swell in turn while the board loads.
    auto& spinner = ui::rect(e, card, "Spinner", kCentre, {0, 40}, {200, 60});
    const Color colours[] = {Color::hex(0xff5fa8), Color::hex(0xffd23f), Color::hex(0x6cd0ff)};
    for (int i = 0; i < 3; ++i) {
        // The dots sit at -60, 0 and 60, each 44 wide with 16 between them. A fourth dot would
        // need a fourth colour and another centring offset than i - 1.
        auto& dot = ui::image(e, spinner, "Dot", SceneWidgets::art(e, "ui/pathDot"), kCentre,
                              {60.0f * static_cast<float>(i - 1), 0}, {44, 44});
        dot.setColor(colours[i]);
        dot.setRaycastTarget(false);
        panel.spinnerDots.push_back(dot.gameObject().handle());
    }
    panel.spinner = spinner.handle();

    // Shares its centre with the spinner, so the two are meant to be seen one at a time.
    panel.message =
        &SceneWidgets::label(e, card, "Message", "", 34, kCentre, {0, 40}, {540, 220}, SceneWidgets::kInkText);
    // Hidden last, once the panel's fields are all filled in.
    root.setActive(false);
    return panel;
}

}  // namespace LeaderboardPanelBuilder
