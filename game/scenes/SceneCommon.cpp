#include "game/scenes/SceneCommon.h"

#include "game/board/BoardGeometry.h"
#include "game/scenes/GameAssets.h"
#include "game/sound/BgSoundScript.h"
#include "game/sound/SoundController.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"

namespace SceneCommon {

engine::SceneObject& boardCamera(engine::Engine& e, float bandTop) {
    auto& o = e.createObject("Main Camera");
    auto& camera = o.addComponent<engine::Camera>();
    camera.setBackgroundColor(engine::Color::hex(0x4a2070));
    camera.frame(BoardGeometry::cells(), BoardGeometry::onScreen(bandTop));
    return o;
}

namespace {

void backgroundTrack(engine::Engine& e) {
    auto& o = e.createObject("BgSoundScript");
    const bool another = BgSoundScript::instance != nullptr;
    // The voice the track takes: the scene's volume, and a loop that joins without
    // waiting a frame for the next round.
    auto& voice = o.addComponent<engine::AudioSource>();
    voice.setVolume(kBackgroundTrackVolume);
    voice.setLoop(true);
    auto& track = o.addComponent<BgSoundScript>();
    if (another) return;  // this copy goes at once
    GameAssets::clip(e, kBackgroundTrack);
    track.nameOfAudiToLoad = GameAssets::clipPath(kBackgroundTrack);
}

}  // namespace

engine::SceneObject& soundPlayer(engine::Engine& e) {
    backgroundTrack(e);
    auto& o = e.createObject("SoundController");
    const bool another = SoundController::Intance != nullptr;
    auto& s = o.addComponent<SoundController>();
    if (another) return o;  // this copy goes at once; no need to load clips for it
    s.MainMenuMorning = GameAssets::clip(e, "MainMenuMorning");
    s.MainMenuNight = GameAssets::clip(e, "MainMenuNight");
    s.BackGroundMorning = GameAssets::clip(e, "BackGroundMorning");
    s.BackGroundNight = GameAssets::clip(e, "BackGroundNight");
    s.Click = GameAssets::clip(e, "Click");
    s.Eat = GameAssets::clip(e, "Eat");
    s.Combo = GameAssets::clip(e, "Combo");
    s.Clear = GameAssets::clip(e, "Clear");
    s.Seven = GameAssets::clip(e, "Seven");
    s.Win = GameAssets::clip(e, "Win");
    s.Fail = GameAssets::clip(e, "Fail");
    s.Nope = GameAssets::clip(e, "Nope");
    return o;
}

}  // namespace SceneCommon
