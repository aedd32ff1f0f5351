// The few things the wallet displays ask of the UI layer and the translation table.
// The game wires these once at start (main.cpp); until then the displays keep what
// they would show in their own fields and touch no widget.
#pragma once

#include <functional>
#include <string>

namespace engine {
class SceneObject;
}

struct WalletUi {
    // Sets the text of the text widget on that object.
    static inline std::function<void(engine::SceneObject&, const std::string& text)> setText;
    // Shows the sprite at that resource path in the image widget on that object.
    static inline std::function<void(engine::SceneObject&, const std::string& resourcePath)> setSprite;
    // The translation of a key; throws when the key has none.
    static inline std::function<std::string(const std::string& key)> translate;
};
