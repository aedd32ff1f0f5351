// The game's scenes, registered once by build index and name.
#pragma once

#include "platform/core/Engine.h"

namespace Scenes {
void registerAll(engine::Engine& e);
}
