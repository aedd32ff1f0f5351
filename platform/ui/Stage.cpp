#include "platform/ui/Stage.h"

namespace engine {

Stage::Stage(Engine& engine, Display& display) : engine_(engine), display_(display), ui_(display), world_(display) {
    // Systems run in the order added: the UI's render must come after the world's.
    engine_.addSystem(&tweens_);
    engine_.addSystem(&world_);
    engine_.addSystem(&ui_);
}

Stage::~Stage() {
    engine_.removeSystem(&ui_);
    engine_.removeSystem(&world_);
    engine_.removeSystem(&tweens_);
}

}  // namespace engine
