// The board's idle pieces, by template. A cleared piece is put away here (inactive)
// and handed out again, renewed, for the next piece of its kind, so a clear and its
// refill make no objects at all once the board has run for a moment.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Engine;
}

class KeoPool {
  public:
    // A piece of the template at path, renewed as if just made (a new id, last in the
    // drawing order, at rest and with its template's look), or a new one.
    engine::SceneObject& take(engine::Engine& e, const std::string& path);
    // Takes a piece off the board until take() hands it out again.
    void put(engine::SceneObject& piece);

  private:
    struct Kind {
        std::vector<engine::ObjectHandle> idle;
        // The template's look, given back to a renewed piece.
        int sortingOrder = 0;
        engine::Color color = engine::Color::white();
    };
    Kind* kindOf(int kind);
    std::vector<Kind> kinds_;                          // by the piece's kind number (Keo::kind)
    std::unordered_map<std::string, int> kindOfPath_;  // template path -> kind number
};
