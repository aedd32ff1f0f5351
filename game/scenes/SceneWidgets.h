// The scene widget kit: the game's own look for labels, translated labels and
// buttons, shared by every scene builder so no scene keeps copies of its own.
// Art is named by its path under the art folder without extension ("ui/panel");
// a missing piece of art is an error that names it.
#pragma once

#include <memory>
#include <string>

#include "game/scenes/SceneCommon.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"

namespace SceneWidgets {

// The sprite at "art/" + path; throws engine::Error naming the path when absent.
std::shared_ptr<engine::Sprite> art(engine::Engine& e, const std::string& path);

// How a label looks. Labels never catch presses unless asked to.
struct LabelStyle {
    engine::Color colour = SceneCommon::kCream;
    float outline = 3.0f;  // 0: none
    engine::TextAnchor align = engine::TextAnchor::kMiddleCenter;
    bool bold = true;
    bool catchesPresses = false;
};

// The game's named looks for text: ink on the light panels (centred or from the
// left), the pink headings of a panel's sections, and the gold titles of the cards.
inline constexpr LabelStyle kInkText{.colour = SceneCommon::kInk, .outline = 0.0f};
inline constexpr LabelStyle kInkLeft{
    .colour = SceneCommon::kInk, .outline = 0.0f, .align = engine::TextAnchor::kMiddleLeft};
inline constexpr LabelStyle kHeading{.colour = engine::Color::hex(0xd0408e), .outline = 0.0f};
inline constexpr LabelStyle kGoldTitle{.colour = SceneCommon::kGold, .outline = 5.0f};

// The child a round button shows its icon in.
inline constexpr const char* kButtonIcon = "Icon";

// The menus' backdrop: the camera's purple, and on the canvas the meadow under a
// purple shade (shadeAlpha its opacity). The backdrop takes no presses unless asked
// to (the menu panel's keeps the presses off the map behind it).
inline constexpr engine::Color kMenuColour = engine::Color::hex(0x4a2070);
inline constexpr float kMenuShade = 0.45f;
engine::SceneObject& menuCamera(engine::Engine& e);
void menuBackdrop(engine::Engine& e, engine::SceneObject& canvas, float shadeAlpha = kMenuShade,
                  bool catchesPresses = false);

// A bold label in the game's look.
engine::Text& label(engine::Engine& e, engine::SceneObject& parent, std::string name, std::string text, float size,
                    engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 box, const LabelStyle& style = {});

// Lets the label's text come from the translation table under key; the text is
// set at once too, so a screenshot taken before the first frame shows it.
engine::Text& translated(engine::Text& t, const std::string& key);

// A label whose text is the translation of key.
engine::Text& translatedLabel(engine::Engine& e, engine::SceneObject& parent, std::string name, const std::string& key,
                              float size, engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 box,
                              const LabelStyle& style = {});

// A round button with an icon ("ui/iconBack") and, when captionKey is not empty, a
// translated caption under it. With the back or close icon it is the scene's cancel
// button (the back key presses it).
engine::Button& roundButton(engine::Engine& e, engine::SceneObject& parent, std::string name, const std::string& icon,
                            engine::Vec2 anchor, engine::Vec2 position, float size = 112.0f,
                            const std::string& captionKey = {});

// A wide button whose caption is the translation of key (a child named "Text").
engine::Button& wideButton(engine::Engine& e, engine::SceneObject& parent, std::string name, const std::string& key,
                           engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size = {360.0f, 128.0f},
                           float fontSize = 46.0f);

// A panel of the game's look ("ui/panel", sliced) that catches presses, so
// nothing under it is touched through it.
engine::SceneObject& panel(engine::Engine& e, engine::SceneObject& parent, std::string name, engine::Vec2 anchor,
                           engine::Vec2 position, engine::Vec2 size);

// A one-line text field in the game's look ("ui/textField", "ui/textFieldFocused"
// while focused): ink text, its placeholder the translation of placeholderKey
// ("" none), greyed, following a change of language.
engine::TextField& textField(engine::Engine& e, engine::SceneObject& parent, std::string name,
                             const std::string& placeholderKey, engine::Vec2 anchor, engine::Vec2 position,
                             engine::Vec2 size = {560.0f, 96.0f},
                             engine::TextContent content = engine::TextContent::kPlain, int maxLength = 0,
                             float fontSize = 36.0f);

}  // namespace SceneWidgets
