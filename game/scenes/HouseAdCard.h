// Our own interstitial card in the game's look: a panel under the game's logo, the
// player's next levels as small cards with their goals, and a round close button that
// counts its seconds down before it shows its cross.
#pragma once

#include "platform/services/HouseAdService.h"

namespace HouseAdCard {

// The look for HouseAdService::setCardLook: it reads the levels from the level table
// itself, not from the service's text.
engine::HouseAdService::CardParts build(engine::Engine& e, engine::SceneObject& card,
                                        const engine::HouseAdService::CardContent& content);

}  // namespace HouseAdCard
