/*
 * Runs the pause overlay off the shared flag GameControll::isPause, which other controllers set
 * and this one clears. awake() binds the buttons, and update() redraws the overlay from the flag
 * and treats a back press as a resume. Leaving goes through a scene change, to the map or into the
 * same board again.
 */
#include "game/board/Pause.h"

#include "game/board/BoardLook.h"
#include "game/board/GameControll.h"
#include "game/board/MainGame.h"
#include "game/sound/SoundController.h"
#include "game/state/GameData.h"
#include "game/state/SceneIds.h"
#include "game/ui/SoundSwitch.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"

void Pause::awake() {
    image = BoardLook::imageOf(gameObject());
    if (image) BoardLook::setFill(*image, 0.0f);
    if (resume) BoardLook::onClick(*resume, [this] { Resume(); });
    if (menu) BoardLook::onClick(*menu, [this] { Menu(); });
    if (restart) BoardLook::onClick(*restart, [this] { Restart(); });
    if (sound) BoardLook::onClick(*sound, [this] { Sound(); });
    showSoundFace();
}

void Pause::update() {
    if (image) BoardLook::setFill(*image, GameControll::isPause ? 1.0f : 0.0f);
    // The menu's button may have turned the sound since the overlay was last up.
    showSoundFace();
    auto& input = engine().input();
    // The press is taken only while the game is paused; otherwise it is left in the input for
    // other readers.
    if (input.backDown() && GameControll::isPause) {
        input.takeBack();
        Resume();
    }
}

// The flag is cleared along with hiding the panel: during the countdown MainGame::update()
// activates the panel again in each frame that finds isPause set.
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

void Pause::Restart() {
    SoundController::instance().Play(SoundController::CLIP::EAT);
    // The new board scene clears the pause; its countdown starts at once.
    MainGame::isrestart = true;
    engine().reloadScene();
}

void Pause::Sound() {
    SoundSwitch::toggle();
    // Heard only when the sound has just come on.
    SoundController::instance().Play(SoundController::CLIP::EAT);
    showSoundFace();
}

void Pause::showSoundFace() {
    if (!soundIcon) return;
    const auto& face = GameData::Mute ? soundOff : soundOn;
    // Called every frame, so the sprite is set only when the face differs; a face that was not
    // given leaves the icon as it is.
    if (face && soundIcon->sprite() != face) soundIcon->setSprite(face);
}
