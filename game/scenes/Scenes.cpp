#include "game/scenes/Scenes.h"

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
        GameAssets::load(en);
        SceneCommon::soundPlayer(en);
        en.createObject("Splash").addComponent<OpenLevels>();
    });
    e.scenes().add(LevelListScene::kIndex, LevelListScene::kName, LevelListScene::build);
    e.scenes().add(MainGameScene::kIndex, MainGameScene::kName, MainGameScene::build);
}

}  // namespace Scenes
