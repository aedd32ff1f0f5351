/*
 * Asks the rate prompt to show when the object awakes, and gives the menu's buttons two actions:
 * opening a page named in the settings and loading a scene.
 */
#include "game/ui/MainMenuManager.h"

#include "game/GameSettings.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/services/RatePrompt.h"

void MainMenuManager::awake() {
    // The prompt keeps its own rules; it may well decide not to show.
    if (auto* prompt = engine::RatePrompt::currentOrNull()) prompt->showIfDue();
}

void MainMenuManager::openShop() {
    const std::string url = engine::Settings::global().get(game::setting::kDeveloperPage);
    // An empty address never reaches openUrl; it ends in the same warning as a failed open.
    if (url.empty() || !engine().application().openUrl(url)) {
        engine::Log::warning("could not open the developer page \"" + url + "\"");
    }
}

void MainMenuManager::loadLevel(int levelId) { engine().loadScene(levelId); }
