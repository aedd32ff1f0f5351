/*
 * Captures the screen at the end of a frame, keeps the picture in GameData and shows it in a
 * panel. start wires the buttons, OnClick starts TakeScreenshot, and that starts showButton, which
 * reveals the two panel buttons after a pause. Both of those buttons end in callcancel, which
 * hides them and the panel again. The capture uses the size stored in awake, while the sprite is
 * fitted to the display as it is when shown.
 */
#include "game/ui/ScreenShot.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "game/state/GameData.h"
#include "platform/base/Error.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Picture.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

using engine::Wait;

namespace {
// Throws rather than returning null, so callers can use the reference without a check.
engine::Display& display() {
    engine::Display* d = engine::Display::current();
    if (!d) throw engine::Error("no display to capture");
    return *d;
}

void click() {
    // Calling an empty std::function throws, so a scene that sets no sound is tested for here.
    if (ScreenShot::playClick) ScreenShot::playClick();
}
}  // namespace

void ScreenShot::awake() {
    // Without a display the size keeps the value it had, 0 by default.
    if (engine::Display* d = engine::Display::current()) {
        width = d->width();
        height = d->height();
    }
    rect = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
}

void ScreenShot::start() {
    if (auto* own = gameObject().getComponent<engine::Button>()) own->addHandler([this] { OnClick(); });
    if (facebookShare) facebookShare->addHandler([this] { ShareScreenShotToFacebook(); });
    if (cancel) cancel->addHandler([this] { Cancel(); });
}

void ScreenShot::OnClick() {
    click();
    startRoutine(TakeScreenshot());
}

engine::Routine ScreenShot::TakeScreenshot() {
    // Waits for the frame to be drawn before its pixels are read.
    co_await Wait::endOfFrame();
    // The size taken when this object was made, even if the screen has turned since;
    // what the screen no longer covers stays black.
    auto picture = std::make_shared<engine::Picture>(width, height);
    const engine::Picture area = engine::ScreenCapture::readPixels(display(), rect);
    const int rows = std::min(area.height, picture->height);
    // Three bytes per pixel. Rows are copied one at a time because the area and the picture may
    // differ in width, and the smaller size on each axis keeps the copy inside both buffers.
    const int rowBytes = std::min(area.width, picture->width) * 3;
    for (int y = 0; y < rows; ++y) {
        // Both count rows from the top; the copy sits on the picture's lower-left corner.
        const std::size_t from = static_cast<std::size_t>(area.height - rows + y) * area.width * 3;
        // With an area 600 rows high and a picture of 800, row 0 of the area lands on row 200 of
        // the picture, and the 200 rows above it are left as they were.
        const std::size_t to = static_cast<std::size_t>(picture->height - rows + y) * picture->width * 3;
        std::memcpy(picture->rgb.data() + to, area.rgb.data() + from, static_cast<std::size_t>(rowBytes));
    }
    GameData::ScreenShot = picture;
    // Opened only after the pixels are read, so the panel does not appear in its own picture.
    if (panelScreenshot) panelScreenshot->setActive(true);
    startRoutine(showButton());
    if (img) {
        const engine::Display& d = display();
        // The sprite covers the current screen from the picture's lower-left corner,
        // cut to the picture where the screen has grown past it.
        const float w = static_cast<float>(std::min(d.width(), picture->width));
        // For a picture 800 high on a display 600 high, h is 600 and the sprite's rectangle starts
        // at row 200, leaving out the rows above.
        const float h = static_cast<float>(std::min(d.height(), picture->height));
        img->setSprite(std::make_shared<engine::Sprite>("ScreenShot", engine::Texture::fromPicture(*picture),
                                                        engine::RectF{0, static_cast<float>(picture->height) - h, w, h},
                                                        engine::Vec2{0.5f, 0.5f}));
    }
}

engine::Routine ScreenShot::showButton() {
    // The buttons come in a second after the panel, whether or not there is an image to fill.
    co_await Wait::seconds(1.0f);
    if (facebookShare) facebookShare->gameObject().setActive(true);
    if (cancel) cancel->gameObject().setActive(true);
}

void ScreenShot::ShareScreenShotToFacebook() {
    click();
    callcancel();
}

void ScreenShot::Cancel() {
    click();
    callcancel();
}

void ScreenShot::callcancel() {
    if (facebookShare) facebookShare->gameObject().setActive(false);
    if (cancel) cancel->gameObject().setActive(false);
    if (panelScreenshot) panelScreenshot->setActive(false);
}
