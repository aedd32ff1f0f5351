#include "game/scenes/SplashScene.h"

#include "game/backend/DetectorConexion.h"
#include "game/backend/StatsLoader.h"
#include "game/records/PlayerPrefsControll.h"
#include "game/records/RefreshPlayerPrefs.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/SceneCommon.h"
#include "game/scenes/SceneOptions.h"
#include "game/ui/SplashMain.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiFactory.h"

namespace SplashScene {

namespace {
// Test runs start with some gold; it is written after the first start's wipe.
class StartingGold : public engine::Component {
  public:
    void start() override {
        if (SceneOptions::gold >= 0) PlayerPrefsControll::SaveGold(SceneOptions::gold);
        SceneOptions::gold = -1;
        disableUpdate();
    }
};
}  // namespace

void build(engine::Engine& e) {
    namespace ui = engine::ui;
    // The wipe of a first start runs before anything else writes to the store: its
    // start hook is the first of the scene.
    e.createObject("RefreshPlayerPrefs").addComponent<RefreshPlayerPrefs>();
    if (SceneOptions::gold >= 0) e.createObject("StartingGold").addComponent<StartingGold>();
    GameAssets::load(e);
    SceneCommon::soundPlayer(e);
    e.createObject("StatsLoader").addComponent<StatsLoader>();
    e.createObject("DetectorConexion").addComponent<DetectorConexion>();

    e.createObject("Main Camera").addComponent<engine::Camera>().setBackgroundColor(SceneCommon::kCream);
    auto& canvas = ui::canvas(e, "Canvas");
    ui::stretched(e, canvas, "Backdrop").addComponent<engine::Image>().setColor(SceneCommon::kCream);
    auto& logo =
        ui::image(e, canvas, "Logo", GameAssets::sprite(e, "art/logo/fizzmarrow"), {0.5f, 0.5f}, {0, 40}, {620, 192});
    logo.setPreserveAspect(true);
    auto& splash = e.createObject("SplashMain").addComponent<SplashMain>();
    splash.splashTexture = &logo;
}

}  // namespace SplashScene
