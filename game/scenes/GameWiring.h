// Connects the game's classes to the widgets and sounds of the engine layer: the
// translator's labels, the wallet displays, the screenshot button's click.
#pragma once

namespace GameWiring {
// Idempotent; call once the engine exists.
void install();
}  // namespace GameWiring
