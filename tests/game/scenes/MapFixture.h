// The menu scenes on the real engine, drawn offscreen: a fresh in-memory store, the
// game's scene table, a chosen local hour, and a network list when a test wants one.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/levels/LevelControll.h"
#include "game/levels/LevelShow.h"
#include "game/records/ChainDirectory.h"
#include "game/records/CipherKey.h"
#include "game/scenes/GameWiring.h"
#include "game/scenes/Scenes.h"
#include "game/sound/SoundController.h"
#include "game/state/GameData.h"
#include "game/ui/I18n.h"
#include "game/ui/MainMenu.h"
#include "platform/services/Reachability.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/Prefs.h"
#include "platform/text/Culture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/FixedReachability.h"
#include "support/NetworkList.h"
#include "support/OffscreenFixture.h"

namespace maptest {

constexpr float kFrame = 1.0f / 60.0f;

using Networks = testsupport::NetworkList;
using Online = testsupport::FixedReachability;

class MapFixture : public testsupport::OffscreenFixture {
  public:
    void SetUp() override {
        engine::text::Culture::setCurrent("en_US");
        GameData::resetForTests();
        openEngine();
        // The source reads hour and minute anew at each call, so a test may change them while the
        // engine runs; unixSeconds stays fixed and does not follow them.
        e().wallClock().setSource([this] {
            engine::LocalDateTime t;
            t.year = 2024;
            t.hour = hour;
            t.minute = minute;
            t.unixSeconds = 1700000000;
            return t;
        });
        GameWiring::install();
        Scenes::registerAll(e());
    }

    // The engine closes first, while the store and the clock's captured fixture still exist.
    void TearDown() override {
        closeEngine();
        GameData::resetForTests();
        engine::text::Culture::setCurrent("");
    }

    // The menu scene, built and through its first frames.
    MainMenu& openMap() { return openScene<MainMenu>("Map"); }
    // Shows the world map so its cards are set up.
    void showMap(MainMenu& menu) {
        menu.GoMap();
        step(2);
    }
    engine::SceneObject* obj(const std::string& name) { return e().find(name); }
    LevelControll* levelCard(int n) {
        engine::SceneObject* o = obj("Level" + std::to_string(n));
        return o ? o->getComponent<LevelControll>() : nullptr;
    }
    engine::Button* button(const std::string& name) {
        engine::SceneObject* o = obj(name);
        return o ? o->getComponent<engine::Button>() : nullptr;
    }
    std::string textOf(engine::SceneObject* o, const std::string& child) {
        engine::SceneObject* c = o ? o->findChild(child) : nullptr;
        auto* t = c ? c->getComponent<engine::Text>() : nullptr;
        return t ? t->text() : "<none>";
    }
    // A missing child counts as hidden, so a false here does not prove the child exists.
    bool childShown(engine::SceneObject* o, const std::string& child) {
        engine::SceneObject* c = o ? o->findChild(child) : nullptr;
        return c && c->activeSelf();
    }
    void pressBack() {
        e().input().queueBack();
        step();
    }

    // Declared before its binding, so it is destroyed after it.
    engine::MemoryPreferenceStore store;
    engine::Prefs::Binding storeBinding{&store};
    int hour = 12;
    int minute = 0;
};

}  // namespace maptest
