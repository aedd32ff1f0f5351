// The scenes of the game, registered once by build index and name.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

using SceneBuilder = std::function<void(Engine&)>;

class SceneTable {
  public:
    struct Entry {
        int index;
        std::string name;
        SceneBuilder build;
    };

    // Throws engine::Error when the index or the name is taken.
    void add(int index, std::string name, SceneBuilder build);
    const Entry* byIndex(int index) const;
    const Entry* byName(std::string_view name) const;
    const std::vector<Entry>& entries() const { return entries_; }

  private:
    std::vector<Entry> entries_;
};

// A load in the background: done once the new scene is built, at a frame boundary.
struct SceneLoad {
    bool isDone = false;
    float progress = 0.0f;
};

}  // namespace engine
