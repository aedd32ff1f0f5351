// The menu scene's controller: the menu panel or, coming back from a won level, the
// world map scrolled to the player's progress; the menu music by the time of day,
// the sound toggle, the back key with its quit question, and the gold display that
// shows while the shop is open.
#pragma once

#include <functional>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Button;
class ScrollBar;
class Sprite;
}  // namespace engine

class MainMenu : public engine::Component {
  public:
    static constexpr float kMusicDelay = 0.5f;
    static constexpr float kScrollDelay = 0.1f;
    // The map's scroll position is the best level over this many levels.
    static constexpr float kMapLevels = 50.0f;
    // The gold display is looked up by this name when the menu opens.
    static constexpr const char* kGoldCoinsName = "GoldCoins";

    engine::ObjectHandle loading;
    engine::ObjectHandle worldMap;
    engine::ScrollBar* scrollbar = nullptr;
    engine::ObjectHandle Menu;
    engine::ObjectHandle Shop;
    engine::ObjectHandle Quit;
    // Closes a panel open over the menu (the leaderboard); true when there was one. The
    // back key closes it before anything else.
    std::function<bool()> closePanel;
    engine::Button* yes = nullptr;
    engine::Button* no = nullptr;
    bool TestModel = false;
    engine::ObjectHandle Sound;
    std::shared_ptr<engine::Sprite> soundOn, soundOff;
    engine::ObjectHandle gold;

    void awake() override;
    void start() override;
    void update() override;
    void onApplicationQuit() override;

    void GoMap();
    void GoMenu();
    void soundClick();
    void FreeGold();
    void Yes();
    void No();
    void Back();

    engine::Routine setScrollbarValue();
    // The menu music, by the hour, after the wait.
    engine::Routine start(float wait);

  private:
    static void show(const engine::ObjectHandle& o, bool on);
    static bool shown(const engine::ObjectHandle& o);
    void showSoundFace(bool muted);
};
