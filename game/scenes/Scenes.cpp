#include "game/scenes/Scenes.h"

#include "game/scenes/CryptoScene.h"
#include "game/scenes/MainGameScene.h"
#include "game/scenes/MapScene.h"
#include "game/scenes/OptionsScene.h"
#include "game/scenes/SplashScene.h"
#include "game/scenes/WithdrawScene.h"
#include "game/state/SceneIds.h"

namespace Scenes {

namespace {

struct Builder {
    SceneIds::Id id;
    void (*build)(engine::Engine&);
};

// Each scene of the game's list beside the builder that makes it.
constexpr Builder kBuilders[] = {
    {SceneIds::kSplash, SplashScene::build},     {SceneIds::kMap, MapScene::build},
    {SceneIds::kMainGame, MainGameScene::build}, {SceneIds::kOptions, OptionsScene::build},
    {SceneIds::kCrypto, CryptoScene::build},     {SceneIds::kWithdraw, WithdrawScene::build},
};

}  // namespace

void registerAll(engine::Engine& e) {
    for (const Builder& b : kBuilders) e.scenes().add(b.id.index, b.id.name, b.build);
}

}  // namespace Scenes
