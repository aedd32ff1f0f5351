// The screenshot button of the board screen: captures the screen into a picture,
// shows it in a panel and, a second later, two buttons that both close the panel.
// Nothing is shared from here.
#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/render/Display.h"

namespace engine {
class Button;
class Image;
class SceneObject;
}  // namespace engine

class ScreenShot : public engine::Component {
  public:
    // Set by the scene; they live in the same scene as this object.
    engine::SceneObject* panelScreenshot = nullptr;
    engine::Image* img = nullptr;
    engine::Button* facebookShare = nullptr;
    engine::Button* cancel = nullptr;
    // The captured area, from the screen's lower-left corner, and the screen's size
    // when this object was made.
    engine::RectF rect;
    int width = 0;
    int height = 0;

    // Plays the click sound; the scene points it at the sound player.
    static inline std::function<void()> playClick;

    void awake() override;
    void start() override;

    void OnClick();
    engine::Routine TakeScreenshot();
    engine::Routine showButton();
    void ShareScreenShotToFacebook();
    void Cancel();
    void callcancel();
};
