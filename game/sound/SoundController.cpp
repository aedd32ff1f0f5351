#include "game/sound/SoundController.h"

#include "platform/audio/AudioSource.h"
#include "platform/base/Error.h"
#include "platform/core/Engine.h"
#include "platform/core/Singleton.h"

SoundController& SoundController::instance() {
    if (!Intance) throw engine::Error("the sound player has not been made yet");
    return *Intance;
}

void SoundController::awake() { engine::claimSingleton(Intance, *this); }

void SoundController::start() {
    if (Intance != this) return;
    // Init comes first because the list is gathered from components already on the object; a voice
    // added later would be missed by both StopAll forms.
    Init();
    ListAudio = gameObject().getComponentsInChildren<engine::AudioSource>(true);
    // Only the voices on the player's own object belong to it.
    std::erase_if(ListAudio, [this](engine::AudioSource* s) { return &s->gameObject() != &gameObject(); });
}

void SoundController::onDestroy() { engine::releaseSingleton(Intance, *this); }

void SoundController::Init() {
    AudioSrMenuMoning = getAudioSource(MainMenuMorning);
    AudioSrMenuNight = getAudioSource(MainMenuNight);
    AudioSrBGMoning = getAudioSource(BackGroundMorning);
    AudioSrBGNight = getAudioSource(BackGroundNight);
    AudioSrEat = getAudioSource(Eat);
    AudioSrClick = getAudioSource(Click);
    AudioSrCombo = getAudioSource(Combo);
    AudioSrClear = getAudioSource(Clear);
    AudioSrSeven = getAudioSource(Seven);
    AudioSrWin = getAudioSource(Win);
    AudioSrFail = getAudioSource(Fail);
    AudioSrNope = getAudioSource(Nope);
    AudioSrNope->setVolume(kNopeVolume);
}

void SoundController::PlayNope() {
    ++nopes_;
    if (AudioSrNope) AudioSrNope->play();
}

engine::AudioSource* SoundController::getAudioSource(std::shared_ptr<engine::AudioClip> clip) {
    auto& source = gameObject().addComponent<engine::AudioSource>();
    source.setClip(std::move(clip));
    return &source;
}

engine::AudioSource* SoundController::GetClip(CLIP clip) {
    switch (clip) {
        case CLIP::MAINMENU_MORNING:
            return AudioSrMenuMoning;
        case CLIP::MAINMENU_NIGHT:
            return AudioSrMenuNight;
        case CLIP::BACKGROUND_MORNING:
            return AudioSrBGMoning;
        case CLIP::BACKGROUND_NIGHT:
            return AudioSrBGNight;
        case CLIP::EAT:
            return AudioSrEat;
        case CLIP::COMBO:
            return AudioSrCombo;
        case CLIP::CLEAR:
            return AudioSrClear;
        case CLIP::SEVENT:
            return AudioSrSeven;
        case CLIP::WIN:
            return AudioSrWin;
        case CLIP::FAIL:
            return AudioSrFail;
        case CLIP::CLICK:
        default:
            return AudioSrClick;
    }
}

// Keeps the index inside plays_, whose eleven slots match values 0 to 10: 10 stays FAIL, while 11
// or -1 becomes CLICK and is counted in slot 4.
SoundController::CLIP SoundController::known(CLIP clip) {
    const int value = static_cast<int>(clip);
    return value >= static_cast<int>(CLIP::MAINMENU_MORNING) && value <= static_cast<int>(CLIP::FAIL) ? clip
                                                                                                      : CLIP::CLICK;
}

int SoundController::timesPlayed(CLIP clip) const { return plays_[static_cast<std::size_t>(known(clip))]; }

void SoundController::Play(CLIP clip) {
    clip = known(clip);
    ++plays_[static_cast<std::size_t>(clip)];
    if (engine::AudioSource* v = GetClip(clip)) v->play();
}

void SoundController::Play(CLIP clip, bool loop) {
    clip = known(clip);
    ++plays_[static_cast<std::size_t>(clip)];
    if (engine::AudioSource* v = GetClip(clip)) {
        v->play();
        // The setting stays on the voice: the one-argument Play does not touch it, so a clip
        // looped once loops on later plays too.
        v->setLoop(loop);
    }
}

void SoundController::StopClip(CLIP clip) {
    if (engine::AudioSource* v = GetClip(clip)) v->stop();
}

void SoundController::StopAll() {
    for (engine::AudioSource* v : ListAudio) v->stop();
}

// Only switches muting: no voice is stopped, and false makes them audible again.
void SoundController::StopAll(bool mute) {
    for (engine::AudioSource* v : ListAudio) v->setMute(mute);
}
