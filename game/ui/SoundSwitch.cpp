#include "game/ui/SoundSwitch.h"

#include "game/sound/BgSoundScript.h"
#include "game/sound/SoundController.h"
#include "game/state/GameData.h"
#include "platform/audio/AudioSource.h"

namespace SoundSwitch {

void setMuted(bool muted) {
    GameData::Mute = muted;
    if (SoundController::Intance) SoundController::Intance->StopAll(muted);
    // The background track is no voice of the player's, but sound off means all of it.
    if (BgSoundScript::instance && BgSoundScript::instance->musicToReproduce)
        BgSoundScript::instance->musicToReproduce->setMute(muted);
}

bool toggle() {
    setMuted(!GameData::Mute);
    return GameData::Mute;
}

}  // namespace SoundSwitch
