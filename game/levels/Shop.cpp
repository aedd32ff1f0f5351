#include "game/levels/Shop.h"

#include "game/sound/SoundController.h"
#include "game/state/SceneIds.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

void Shop::start() {
    if (playButton) playButton->addHandler([this] { Play(); });
}

void Shop::Play() {
    if (SoundController::Intance) SoundController::Intance->Play(SoundController::CLIP::CLICK);
    if (engine::SceneObject* gray = panelGray.get()) gray->setActive(true);
    startRoutine(play());
}

engine::Routine Shop::play() {
    co_await engine::Wait::seconds(kPlayDelay);
    // The board starts its own music; nothing of the menu may play on under it.
    if (SoundController::Intance) SoundController::Intance->StopAll();
    engine().loadSceneAsync(SceneIds::kMainGame.name);
}
