/*
 * Tells the engine which build function belongs to each scene index and name. No scene is built
 * here: the functions are only handed over.
 */
#include "game/scenes/Scenes.h"

#include "game/scenes/CryptoScene.h"
#include "game/scenes/MainGameScene.h"
#include "game/scenes/MapScene.h"
#include "game/scenes/OptionsScene.h"
#include "game/scenes/SplashScene.h"
#include "game/scenes/WithdrawScene.h"

namespace Scenes {

void registerAll(engine::Engine& e) {
    // Index, name and builder all come from the scene's own header, so the three cannot drift
    // apart here.
    e.scenes().add(SplashScene::kIndex, SplashScene::kName, SplashScene::build);
    e.scenes().add(MapScene::kIndex, MapScene::kName, MapScene::build);
    e.scenes().add(MainGameScene::kIndex, MainGameScene::kName, MainGameScene::build);
    e.scenes().add(OptionsScene::kIndex, OptionsScene::kName, OptionsScene::build);
    e.scenes().add(CryptoScene::kIndex, CryptoScene::kName, CryptoScene::build);
    e.scenes().add(WithdrawScene::kIndex, WithdrawScene::kName, WithdrawScene::build);
}

}  // namespace Scenes
