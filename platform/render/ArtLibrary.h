// Registers the game's art files as sprites in the engine's resources: every SVG
// and PNG under a folder, under prefix + its path without extension
// ("art/candy/Dau"), named after the file ("Dau", which is the piece kind).
#pragma once

#include <functional>
#include <string>

#include "platform/core/Resources.h"

namespace engine {

class ArtLibrary {
  public:
    // worldWidth gives each file's width in world units (by resource path); 1 if unset.
    // Returns how many sprites were registered; files that fail are logged and skipped.
    static int registerFolder(Resources& resources, const std::string& folder, const std::string& prefix,
                              const std::function<float(const std::string& path)>& worldWidth = {});
    // The width in world units the candies and bursts are drawn at: candies a
    // little wider than their 1-unit collider, bursts a cell and a half around.
    static float defaultWorldWidth(const std::string& path);
};

}  // namespace engine
