#include "game/board/Pause.h"

#include "game/board/BoardLook.h"
#include "game/board/GameControll.h"
#include "game/sound/SoundController.h"
#include "game/state/SceneIds.h"
#include "platform/core/Engine.h"

void Pause::awake() {
    image = BoardLook::imageOf(gameObject());
    if (image) BoardLook::setFill(*image, 0.0f);
    if (resume) BoardLook::onClick(*resume, [this] { Resume(); });
    if (menu) BoardLook::onClick(*menu, [this] { Menu(); });
}

void Pause::update() {
    if (image) BoardLook::setFill(*image, GameControll::isPause ? 1.0f : 0.0f);
    auto& input = engine().input();
    if (input.backDown() && GameControll::isPause) {
        input.takeBack();
        Resume();
    }
}

void Pause::Resume() {
    SoundController::instance().Play(SoundController::CLIP::EAT);
    GameControll::isPause = false;
    gameObject().setActive(false);
    engine().time().setTimeScale(1.0f);
}

void Pause::Menu() {
    SoundController::instance().Play(SoundController::CLIP::EAT);
    engine().loadScene(SceneIds::kMap.name);
}
