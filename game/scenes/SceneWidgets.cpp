/*
 * Dresses plain engine widgets in the game's look, with the larger helpers built from the smaller
 * ones. label makes a styled text, translated ties a text to a key of the translation table, and
 * translatedLabel joins the two for the button captions. Sprites are fetched through art, which
 * turns "ui/panel" into "art/ui/panel". Nothing is stored here: what a helper makes belongs to the
 * scene, and callers add handlers or children to the reference they get back.
 */
#include "game/scenes/SceneWidgets.h"

#include "game/scenes/GameAssets.h"
#include "game/ui/I18n.h"
#include "game/ui/I18nTextTranslator.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFactory.h"

namespace SceneWidgets {

namespace ui = engine::ui;
using engine::Vec2;

std::shared_ptr<engine::Sprite> art(engine::Engine& e, const std::string& path) {
    return GameAssets::sprite(e, "art/" + path);
}

engine::SceneObject& menuCamera(engine::Engine& e) {
    auto& camera = e.createObject("Main Camera");
    camera.addComponent<engine::Camera>().setBackgroundColor(kMenuColour);
    return camera;
}

void menuBackdrop(engine::Engine& e, engine::SceneObject& canvas, float shadeAlpha, bool catchesPresses) {
    // Made before the shade, so the shade draws over it. The picture has a fixed size, while the
    // shade stretches with the canvas; at an opacity of 0.45 the meadow keeps 55 percent of its
    // strength.
    auto& background =
        ui::image(e, canvas, "Background", art(e, "ui/mapBackground"), SceneCommon::kCentre, {0, 0}, {720, 1280});
    if (!catchesPresses) background.setRaycastTarget(false);
    ui::stretched(e, canvas, "Shade")
        .addComponent<engine::Image>()
        .setColor(engine::Color{kMenuColour.r, kMenuColour.g, kMenuColour.b, shadeAlpha});
}

engine::Text& label(engine::Engine& e, engine::SceneObject& parent, std::string name, std::string text, float size,
                    Vec2 anchor, Vec2 position, Vec2 box, const LabelStyle& style) {
    auto& t = ui::text(e, parent, std::move(name), std::move(text), size, anchor, position, box, style.align);
    // A style that is not bold, or has no outline, leaves the text as ui::text made it.
    if (style.bold) t.setFontStyle(engine::kFontBold);
    t.setColor(style.colour);
    if (style.outline > 0) t.setOutline(style.outline);
    // Off by default, so a caption does not take the press meant for the button under it.
    t.setRaycastTarget(style.catchesPresses);
    return t;
}

// Replaces the text already in the label. Call it once per label, as each call adds another
// translator component.
engine::Text& translated(engine::Text& t, const std::string& key) {
    t.gameObject().addComponent<I18nTextTranslator>().TextId = key;
    t.setText(I18n::Fields()[key]);
    return t;
}

engine::Text& translatedLabel(engine::Engine& e, engine::SceneObject& parent, std::string name, const std::string& key,
                              float size, Vec2 anchor, Vec2 position, Vec2 box, const LabelStyle& style) {
    // The text starts empty because translated fills it in straight away.
    return translated(label(e, parent, std::move(name), "", size, anchor, position, box, style), key);
}

engine::Button& roundButton(engine::Engine& e, engine::SceneObject& parent, std::string name, const std::string& icon,
                            Vec2 anchor, Vec2 position, float size, const std::string& captionKey) {
    auto& b = ui::button(e, parent, std::move(name), art(e, "ui/buttonRound"), anchor, position, {size, size});
    // The icon takes 60 percent of the button, so a button of 100 gets an icon of 60, raised by 4.
    ui::image(e, b.gameObject(), kButtonIcon, art(e, icon), SceneCommon::kCentre, {0, 4}, {size * 0.6f, size * 0.6f})
        .setRaycastTarget(false);
    // The caption is a child hung from the button's bottom edge, so it moves with the button. Its
    // box is 54 wider than the button, 166 for the default 112, to give longer translations room.
    if (!captionKey.empty()) {
        LabelStyle caption;
        caption.colour = SceneCommon::kInk;
        caption.outline = 0;
        translatedLabel(e, b.gameObject(), "Caption", captionKey, 26.0f, {0.5f, 0.0f}, {0.0f, -14.0f},
                        {size + 54.0f, 34.0f}, caption);
    }
    // A back or close button is what the back key (Escape) presses when the scene
    // itself does not answer it.
    b.setCancel(icon == "ui/iconBack" || icon == "ui/iconClose");
    return b;
}

engine::Button& wideButton(engine::Engine& e, engine::SceneObject& parent, std::string name, const std::string& key,
                           Vec2 anchor, Vec2 position, Vec2 size, float fontSize) {
    // The button gets an empty caption of its own; the words go into the translated "Text" child.
    auto& b = ui::button(e, parent, std::move(name), art(e, "ui/buttonWide"), anchor, position, size, "", fontSize);
    LabelStyle caption;
    caption.outline = 4.0f;
    translatedLabel(e, b.gameObject(), "Text", key, fontSize, SceneCommon::kCentre, {0, 6}, size, caption);
    return b;
}

engine::SceneObject& panel(engine::Engine& e, engine::SceneObject& parent, std::string name, Vec2 anchor, Vec2 position,
                           Vec2 size) {
    // Unlike the icons and captions, this image keeps its raycast setting, which is how a panel
    // stops presses.
    return ui::image(e, parent, std::move(name), art(e, "ui/panel"), anchor, position, size).gameObject();
}

engine::TextField& textField(engine::Engine& e, engine::SceneObject& parent, std::string name,
                             const std::string& placeholderKey, Vec2 anchor, Vec2 position, Vec2 size,
                             engine::TextContent content, int maxLength, float fontSize) {
    auto& field =
        ui::textField(e, parent, std::move(name), art(e, "ui/textField"), anchor, position, size, fontSize, 26.0f);
    field.setContent(content);
    field.setMaxLength(maxLength);
    field.textLabel()->setColor(SceneCommon::kInk);
    // The same ink as typed text at 45 percent opacity, so a hint is not mistaken for input.
    field.placeholderLabel()->setColor({SceneCommon::kInk.r, SceneCommon::kInk.g, SceneCommon::kInk.b, 0.45f});
    field.placeholderLabel()->setFontStyle(engine::kFontItalic);
    field.setFocusSprite(art(e, "ui/textFieldFocused"));
    // Skipped without a key, so no translator is attached that would look up an empty one.
    if (!placeholderKey.empty()) translated(*field.placeholderLabel(), placeholderKey);
    return field;
}

}  // namespace SceneWidgets
