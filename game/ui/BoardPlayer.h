// Who the local player is to the game services: the installation identifier, the name
// the player chose (the PLAYER_NAME setting) or one made from the identifier, and the
// installation's secret.
#pragma once

#include <string>

#include "platform/services/BackendGameServices.h"

namespace BoardPlayer {
// Nothing but the name until the identifier exists (the stats loader makes it).
engine::BackendGameServices::Identity identity();
// "Player " and the identifier's last four digits.
std::string defaultName(const std::string& installationId);
}  // namespace BoardPlayer
