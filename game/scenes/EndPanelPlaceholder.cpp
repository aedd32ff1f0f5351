/*
 * Shows how a level ended and offers a way back to the levels. The static builder lays out a
 * dimmed card and hands its two labels to the component on the panel. Enabling that component
 * starts a coroutine that waits a second, reads the result from GameData, then writes the log line
 * and the labels and plays the matching sound. The verdict is taken once per panel object.
 */
#include "game/scenes/EndPanelPlaceholder.h"

#include "game/levels/GameData.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/SceneCommon.h"
#include "game/ui/SoundController.h"
#include "platform/core/Log.h"
#include "platform/ui/UiFactory.h"

void EndPanelPlaceholder::onEnable() {
    // The flag is set before the coroutine starts and is not cleared here, so hiding and showing
    // the panel again neither restarts the wait nor repeats the sound.
    if (judged_) return;
    judged_ = true;
    startRoutine(judge());
}

engine::Routine EndPanelPlaceholder::judge() {
    // The last points of the clock's final second are still on their way into the score.
    co_await engine::Wait::seconds(1.0f);
    // Read only after the wait: points landing in that second can still turn a failure into a win.
    bool won = GameData::missionFulfilled();
    engine::Log::info("Level " + std::to_string(GameData::Level) + " ended: " + (won ? "won" : "failed") + ", score " +
                      std::to_string(GameData::Score) + ", collected " + std::to_string(GameData::NumKeo1) + "/" +
                      std::to_string(GameData::NumKeo2));
    if (headline) headline->setText(won ? "won" : "failed");
    if (detail) detail->setText("Level " + std::to_string(GameData::Level) + "\nScore " + std::to_string(GameData::Score));
    if (SoundController::Intance) SoundController::Intance->Play(won ? SoundController::CLIP::WIN : SoundController::CLIP::FAIL);
}

engine::SceneObject& EndPanelPlaceholder::build(engine::Engine& e, engine::SceneObject& canvas) {
    namespace ui = engine::ui;
    auto& panel = ui::stretched(e, canvas, "PanelGameOver");
    panel.addComponent<engine::Image>(GameAssets::sprite(e, "art/ui/panelGray"));
    auto& card = ui::image(e, panel, "Card", GameAssets::sprite(e, "art/ui/panel"), {0.5f, 0.5f}, {0, 0}, {560, 620});
    auto& head = ui::text(e, card.gameObject(), "Headline", "", 80.0f, {0.5f, 1.0f}, {0, -120}, {480, 110});
    head.setFontStyle(engine::kFontBold);
    head.setColor(SceneCommon::kGold);
    head.setOutline(5.0f);
    auto& detail = ui::text(e, card.gameObject(), "Detail", "", 44.0f, {0.5f, 0.5f}, {0, 20}, {480, 140});
    detail.setColor(SceneCommon::kInk);
    auto& back = ui::button(e, card.gameObject(), "Back", GameAssets::sprite(e, "art/ui/buttonWide"), {0.5f, 0.0f},
                            {0, 120}, {320, 120}, "Levels");
    back.addHandler([&e] {
        if (SoundController::Intance) SoundController::Intance->Play(SoundController::CLIP::EAT);
        // The name has to equal LevelListScene::kName, under which the level list goes.
        e.loadScene("Map");
    });
    auto& c = panel.addComponent<EndPanelPlaceholder>();
    c.headline = &head;
    c.detail = &detail;
    return panel;
}
