// The page's read of the engine, for its tests and for a player's support request:
// the scene on screen.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/Engine.h"

extern "C" EMSCRIPTEN_KEEPALIVE char* fz_scene_name() {
    const engine::Engine* engine = engine::Engine::currentOrNull();
    const std::string name = engine ? engine->activeSceneName() : std::string();
    auto* out = static_cast<char*>(std::malloc(name.size() + 1));
    if (out) std::memcpy(out, name.c_str(), name.size() + 1);
    return out;
}
