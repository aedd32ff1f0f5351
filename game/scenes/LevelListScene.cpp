/*
 * Builds a scene with one button per level of the game's table, set out in a grid under a title.
 * Pressing a button copies that level's definition into GameData and then loads the board scene.
 * All levels get the open node and a handler, whatever the player has won.
 */
#include "game/scenes/LevelListScene.h"

#include "game/levels/LevelTable.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/MainGameScene.h"
#include "game/scenes/SceneCommon.h"
#include "game/ui/SoundController.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiFactory.h"

namespace LevelListScene {

void build(engine::Engine& e) {
    namespace ui = engine::ui;
    GameAssets::load(e);
    SceneCommon::soundPlayer(e);
    e.createObject("Main Camera").addComponent<engine::Camera>().setBackgroundColor(engine::Color::hex(0x4a2070));
    auto& canvas = ui::canvas(e, "Canvas");
    ui::image(e, canvas, "Background", GameAssets::sprite(e, "art/ui/mapBackground"), {0.5f, 0.5f}, {0, 0}, {720, 1280});
    auto& title = ui::text(e, canvas, "Title", "Levels", 72.0f, {0.5f, 1.0f}, {0, -90}, {600, 100});
    title.setFontStyle(engine::kFontBold);
    title.setColor(SceneCommon::kGold);
    title.setOutline(5.0f);
    const auto& table = LevelTable::game();
    const int columns = 5;
    for (const auto& level : table.levels()) {
        // Levels count from 1 and the grid from 0. Level 7 gives i = 6, so column 1 and row 1: x =
        // 84 + 138 = 222, y = -200 - 106 = -306.
        int i = level.number - 1;
        float x = 84.0f + static_cast<float>(i % columns) * 138.0f;
        float y = -200.0f - static_cast<float>(i / columns) * 106.0f;
        auto& b = ui::button(e, canvas, "Level" + std::to_string(level.number),
                             GameAssets::sprite(e, "art/ui/levelNodeOpen"), {0.0f, 1.0f}, {x, y}, {100, 100},
                             std::to_string(level.number), 34.0f);
        // The handler keeps this pointer, so the table's entries must stay in place as long as the
        // buttons exist.
        const LevelDefinition* def = &level;
        b.addHandler([&e, def] {
            if (SoundController::Intance) SoundController::Intance->Play(SoundController::CLIP::CLICK);
            // Must come before the load: the board scene reads GameData while it is built, for
            // instance for the clock's first value.
            def->applyToGameData();
            e.loadScene(MainGameScene::kName);
        });
    }
}

}  // namespace LevelListScene
