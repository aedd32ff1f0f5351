/*
 * Wires together the process-wide looks, a facade component that holds them, and a panel with its
 * handler. The looks are dressed first, then the facade takes them, then the widgets are made and
 * their pointers handed to the handler, which is returned to the caller. The looks are shared by
 * the whole process, while each build makes a new facade and a new panel.
 */
#include "game/scenes/PopupPanel.h"

#include "game/scenes/SceneCommon.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/InfoHandler.h"
#include "game/ui/InfoPopupUtil.h"
#include "game/ui/SliderDataRunTimeSet.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFactory.h"

namespace PopupPanel {

namespace {

namespace ui = engine::ui;
using engine::Color;
using engine::Vec2;

// Over the scenes' own canvases, under the rate prompt.
constexpr int kSortingOrder = 80;
// The panel reaches 85 units above and below its centre. Hidden at 110, its lower edge is 25 above
// the canvas's top; shown at -130, its upper edge is 45 below it. A much taller panel needs a
// higher kHiddenY, or it peeks in while hidden.
constexpr Vec2 kPanelSize{660.0f, 170.0f};
// The text's box inside the panel: left of it the icon, 96 units across.
constexpr float kIconX = 84.0f;
constexpr float kIconSize = 100.0f;
// The icon ends at 84 + 50 = 134, so the text starts 14 units to the right of it.
constexpr float kTextLeft = 148.0f;

}  // namespace

void dressStyles(engine::Engine& e) {
    InfoPopupUtil::Styles& s = InfoPopupUtil::sharedStyles();
    if (s.dressed) return;
    s.dressed = true;
    // A pale tint of each look's colour on the grey panel, the icon saying the rest.
    s.information->PanelColor = Color::hex(0xd6efff);
    s.information->Image = SceneWidgets::art(e, "ui/iconInfo");
    s.warning->PanelColor = Color::hex(0xffe9a8);
    s.warning->Image = SceneWidgets::art(e, "ui/iconWarning");
    s.warning->Style = engine::kFontBold;
    s.alert->PanelColor = Color::hex(0xffc4cc);
    s.alert->Image = SceneWidgets::art(e, "ui/iconAlert");
    s.alert->Style = engine::kFontBold;
}

InfoHandler& build(engine::Engine& e) { return build(e, ui::canvas(e, "PopupCanvas", kSortingOrder)); }

InfoHandler& build(engine::Engine& e, engine::SceneObject& canvas) {
    dressStyles(e);
    const InfoPopupUtil::Styles& styles = InfoPopupUtil::sharedStyles();
    auto& facade = e.createObject("InfoPopupUtil").addComponent<InfoPopupUtil>();
    facade.InfoPopup = styles.information;
    facade.WarningPopup = styles.warning;
    facade.AlertPopup = styles.alert;

    auto& panel = ui::image(e, canvas, "InfoPanel", SceneWidgets::art(e, "ui/popupPanel"), SceneCommon::kTop,
                            {0, kHiddenY}, kPanelSize);
    // Icon and text start empty; the handler gets pointers to both below.
    auto& icon = ui::image(e, panel.gameObject(), "Icon", nullptr, {0.0f, 0.5f}, {kIconX, 2}, {kIconSize, kIconSize});
    icon.setPreserveAspect(true);
    icon.setRaycastTarget(false);
    auto& textObject = ui::stretched(e, panel.gameObject(), "Text", kTextLeft, 26, 40, 26);
    auto& text = textObject.addComponent<engine::RichText>("", 30.0f);
    text.setAlignment(engine::TextAnchor::kMiddleLeft);
    text.setColor(SceneCommon::kInk);
    text.setRaycastTarget(false);

    auto& handler = panel.gameObject().addComponent<InfoHandler>();
    handler.runtimeList = &SliderDataRunTimeSet::shared();
    handler.m_panelImage = &panel;
    handler.m_Text = &text;
    handler.m_Sprite = &icon;
    handler.m_SlideInY = kShownY;
    handler.m_SlideOutY = kHiddenY;
    return handler;
}

}  // namespace PopupPanel
