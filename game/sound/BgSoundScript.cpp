/*
 * Drives one voice from a stored switch: start gives the voice its clip, then update compares the
 * preference with the voice's state and plays or stops it on a mismatch, so a changed setting
 * takes effect without a call into this class.
 */
#include "game/sound/BgSoundScript.h"

#include "game/records/PrefKeys.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Singleton.h"
#include "platform/store/Prefs.h"

void BgSoundScript::awake() { engine::claimSingleton(instance, *this); }

void BgSoundScript::start() {
    // A later copy gets no voice here, so its update returns at the null check.
    if (instance != this) return;
    auto clip = engine().resources().get<engine::AudioClip>(nameOfAudiToLoad);
    gameObject().addComponent<engine::AudioSource>();
    musicToReproduce = gameObject().getComponent<engine::AudioSource>();
    if (clip) musicToReproduce->setClip(std::move(clip));
}

void BgSoundScript::update() {
    if (!musicToReproduce) return;
    // A missing key reads as 0, and so does every key before a store is bound.
    const bool wanted = engine::Prefs::bound() && engine::Prefs::getInt(PrefKeys::kMusicPlayer) != 0;
    if (wanted && !musicToReproduce->isPlaying()) {
        musicToReproduce->play();
    } else if (!wanted && musicToReproduce->isPlaying()) {
        musicToReproduce->stop();
    }
}

void BgSoundScript::onDestroy() { engine::releaseSingleton(instance, *this); }
