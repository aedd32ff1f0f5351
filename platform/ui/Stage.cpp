#include "platform/ui/Stage.h"

namespace engine {

Stage::Stage(Engine& engine, Display& display)
    : engine_(engine), display_(display), ui_(display), keyboard_(ui_, display), world_(display) {
    // Systems run in the order added: the UI's render must come after the world's.
    engine_.addSystem(&tweens_);
    engine_.addSystem(&world_);
    engine_.addSystem(&ui_);
    engine_.addSystem(&keyboard_);
}

Stage::~Stage() {
    engine_.removeSystem(&keyboard_);
    engine_.removeSystem(&ui_);
    engine_.removeSystem(&world_);
    engine_.removeSystem(&tweens_);
}

}  // namespace engine
