// Who the local player is to the game services: the installation identifier, the name
// the player chose on the leaderboard panel (or else the PLAYER_NAME setting, or else
// one made from the identifier), and the installation's secret.
#pragma once

#include <string>

#include "platform/services/BackendGameServices.h"

namespace BoardPlayer {
// Nothing but the name until the identifier exists (the stats loader makes it).
engine::BackendGameServices::Identity identity();
// "Player " and the identifier's last four digits.
std::string defaultName(const std::string& installationId);
// The name the boards show for this player.
std::string displayName();
// Keeps the player's choice ("LEADERBOARD_NAME"), blanks around it trimmed.
void storeName(const std::string& name);
}  // namespace BoardPlayer
