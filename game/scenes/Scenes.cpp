#include "game/scenes/Scenes.h"

#include "game/backend/DetectorConexion.h"
#include "game/backend/StatsLoader.h"
#include "game/records/RefreshPlayerPrefs.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/LevelListScene.h"
#include "game/scenes/MainGameScene.h"
#include "game/scenes/SceneCommon.h"

namespace Scenes {

namespace {
// Until the splash is built: make the sound player first, then open the levels.
class OpenLevels : public engine::Component {
public:
    void start() override { engine().loadScene(LevelListScene::kIndex); }
};
}  // namespace

void registerAll(engine::Engine& e) {
    e.scenes().add(0, "Splash", [](engine::Engine& en) {
        // The first start's wipe of the store runs before anything else writes to it.
        en.createObject("RefreshPlayerPrefs").addComponent<RefreshPlayerPrefs>();
        GameAssets::load(en);
        SceneCommon::soundPlayer(en);
        // The first scene carries the singletons that everything later asks for.
        en.createObject("StatsLoader").addComponent<StatsLoader>();
        en.createObject("DetectorConexion").addComponent<DetectorConexion>();
        en.createObject("Splash").addComponent<OpenLevels>();
    });
    e.scenes().add(LevelListScene::kIndex, LevelListScene::kName, LevelListScene::build);
    e.scenes().add(MainGameScene::kIndex, MainGameScene::kName, MainGameScene::build);
}

}  // namespace Scenes
