// One look of the information pop-up (information, warning, alert): a data
// object set up once with the game's art and shared by every scene's panel, so a
// change made to it (a new information icon) lasts for the process.
#pragma once

#include <memory>

#include "platform/core/Math.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Fonts.h"

struct PopUpType {
    // The panel's background for this look; none: the panel's own.
    std::shared_ptr<engine::Sprite> PanelBase;
    engine::Color PanelColor = engine::Color::white();
    // The icon left of the text; none hides it as DrawImage false does.
    std::shared_ptr<engine::Sprite> Image;
    bool DrawImage = true;
    // Font-style flags of the message text (engine::kFontBold, engine::kFontItalic).
    unsigned Style = engine::kFontNormal;
};
