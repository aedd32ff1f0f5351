// The main menu's leaderboard panel in the game's look: a card with the top entries in
// a scrolling list, the player's own row under it, a spinner and a message line.
#pragma once

#include <string>

#include "platform/core/Engine.h"

class LeaderboardPanel;

namespace LeaderboardPanelBuilder {
// Built inactive on the canvas; Open() shows it.
LeaderboardPanel& build(engine::Engine& e, engine::SceneObject& canvas, const std::string& leaderboard);
}  // namespace LeaderboardPanelBuilder
