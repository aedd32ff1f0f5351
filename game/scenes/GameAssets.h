// Loads what every scene draws and plays from the asset folder, once per process:
// the art as sprites, the board's object templates, the sound clips.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Engine.h"

namespace engine {
class AudioClip;
class Sprite;
}  // namespace engine

namespace GameAssets {

// Idempotent; the asset folder must be set on the engine's resources.
void load(engine::Engine& e);
// A sprite of the art folder by its path without extension ("art/ui/panel").
std::shared_ptr<engine::Sprite> sprite(engine::Engine& e, const std::string& path);
// A clip of the sound folder by its name ("Click"), kept in the resources under
// clipPath(name); nullptr (a silent voice) when it cannot be had.
std::shared_ptr<engine::AudioClip> clip(engine::Engine& e, const std::string& name);
inline std::string clipPath(const std::string& name) { return "Sound/" + name; }

}  // namespace GameAssets
