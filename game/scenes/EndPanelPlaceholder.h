// A plain end-of-level panel: "won" or "failed" and a way back to the levels.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace engine {
class Text;
}

class EndPanelPlaceholder : public engine::Component {
public:
    engine::Text* headline = nullptr;
    engine::Text* detail = nullptr;

    void onEnable() override;
    engine::Routine judge();

    // Builds the (inactive) panel under the canvas.
    static engine::SceneObject& build(engine::Engine& e, engine::SceneObject& canvas);

private:
    bool judged_ = false;
};
