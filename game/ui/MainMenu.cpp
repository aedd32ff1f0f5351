/*
 * Picks the panel the menu scene opens on from flags in GameData, then keeps the sound icon and
 * the gold display in step with the current state frame by frame. awake chooses the menu or the
 * map, start launches the delayed music, and update repaints before it hands the back key to Back.
 * Panels are reached through handles; show and shown both accept an empty one, so a panel that was
 * not set counts as hidden.
 */
#include "game/ui/MainMenu.h"

#include "game/records/PlayerPrefsControll.h"
#include "game/sound/SoundController.h"
#include "game/state/GameData.h"
#include "game/ui/FreeGoldAd.h"
#include "game/ui/SoundSwitch.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/UiLayout.h"

void MainMenu::show(const engine::ObjectHandle& o, bool on) {
    if (engine::SceneObject* s = o.get()) s->setActive(on);
}

bool MainMenu::shown(const engine::ObjectHandle& o) {
    engine::SceneObject* s = o.get();
    return s && s->activeSelf();
}

// FirstStart is tested before NextLevel, so the first opening goes to the menu and leaves
// NextLevel as it was. Each flag is cleared when its branch is taken; otherwise later returns to
// this scene would take that branch again.
void MainMenu::awake() {
    GameData::TestGame = TestModel;
    PlayerPrefsControll::TheFirst();
    if (GameData::FirstStart) {
        GameData::FirstStart = false;
        GoMenu();
    } else if (GameData::NextLevel) {
        // Back from a won level: straight onto the map, where the next level waits.
        GameData::NextLevel = false;
        show(Menu, false);
        show(loading, false);
        show(worldMap, true);
        startRoutine(setScrollbarValue());
    } else {
        GoMenu();
    }
    if (engine::SceneObject* g = engine().find(kGoldCoinsName)) gold = g->handle();
}

void MainMenu::start() { startRoutine(start(kMusicDelay)); }

engine::Routine MainMenu::setScrollbarValue() {
    co_await engine::Wait::seconds(kScrollDelay);
    const float best = static_cast<float>(PlayerPrefsControll::GetBest());
    if (scrollbar) {
        // The position runs from 1 at level 0 down towards 0: a best level of 10 gives 1 - 10/50 =
        // 0.8, while 60 gives -0.2 and is held at 0.
        float v = 1.0f - best / kMapLevels;
        scrollbar->setValue(v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v));
        engine::UiLayout::refresh(scrollbar->gameObject());
    }
}

engine::Routine MainMenu::start(float wait) {
    co_await engine::Wait::seconds(wait);
    SoundController& sound = SoundController::instance();
    sound.StopAll();
    const int hour = engine().wallClock().now().hour;
    if (SoundController::isNight(hour)) {
        sound.Play(SoundController::CLIP::MAINMENU_NIGHT, true);
    } else {
        sound.Play(SoundController::CLIP::MAINMENU_MORNING, true);
    }
}

void MainMenu::update() {
    if (shown(Menu)) showSoundFace(GameData::Mute);
    if (engine::SceneObject* g = gold.get()) g->setActive(shown(Shop));
    Back();
}

void MainMenu::showSoundFace(bool muted) {
    engine::SceneObject* s = Sound.get();
    if (!s) return;
    engine::Image* image = s->getComponent<engine::Image>();
    if (!image) image = s->getComponentInChildren<engine::Image>(true);
    if (image) image->setSprite(muted ? soundOff : soundOn);
}

void MainMenu::GoMenu() {
    show(loading, false);
    show(worldMap, false);
    show(Menu, true);
}

void MainMenu::GoMap() {
    show(worldMap, true);
    show(Menu, false);
    show(loading, false);
}

void MainMenu::soundClick() {
    engine::Log::info(std::string(GameData::Mute ? "True" : "False") + "sound");
    SoundSwitch::toggle();
    showSoundFace(GameData::Mute);
}

void MainMenu::FreeGold() {
    auto* ad = gameObject().getComponent<FreeGoldAd>();
    if (!ad) ad = &gameObject().addComponent<FreeGoldAd>();
    ad->Press();
}

void MainMenu::Yes() { engine().quit(); }

void MainMenu::No() { show(Quit, false); }

// One press undoes one layer, and the order of the tests decides which. With just the menu
// showing, the first press opens the quit question; a second press finds it open and counts as
// yes.
void MainMenu::Back() {
    if (!engine().input().backDown()) return;
    // Back from a panel goes to what is under it: the board to the menu, the shop
    // before a level to the map it was opened from.
    if (closePanel && closePanel()) {
        engine().input().takeBack();
        return;
    }
    if (shown(Shop)) {
        show(Shop, false);
        engine().input().takeBack();
        return;
    }
    if (!shown(Menu)) {
        GoMenu();
        return;
    }
    if (shown(Quit)) {
        Yes();
        return;
    }
    show(Quit, true);
    if (yes) {
        // The question can be opened many times, so the old handlers go first; without that, each
        // opening would bind one more call of Yes.
        yes->clearHandlers();
        yes->addHandler([this] { Yes(); });
    }
    if (no) {
        no->clearHandlers();
        no->addHandler([this] { No(); });
    }
}

void MainMenu::onApplicationQuit() { GameData::FirstStart = true; }
