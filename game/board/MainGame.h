// The level-start controller of the board scene: prepares the level, waits, starts
// the board music, counts 3-2-1 and then adds the board controller.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Text;
}

class MainGame : public engine::Component {
  public:
    // Set by a replay; the start wait is skipped from then on, for the whole process.
    static inline bool isrestart = false;

    // The countdown's label is looked up by this name when the level opens.
    static constexpr const char* kTxtStartName = "txtStart";
    engine::Text* txtStart = nullptr;
    float timer = 4.0f;
    bool notAdd = true;
    engine::Text* Timer = nullptr;
    engine::Text* txtScore = nullptr;
    engine::SceneObject* target = nullptr;
    engine::SceneObject* keo1 = nullptr;
    engine::SceneObject* keo2 = nullptr;
    engine::SceneObject* panelGray = nullptr;
    engine::SceneObject* panelGameOver = nullptr;
    engine::SceneObject* panelPause = nullptr;
    bool started = false;

    static constexpr float kFirstStartWait = 1.45f;

    void awake() override;
    void start() override;
    void update() override;
    // Losing focus before the board is there pauses the countdown.
    void onFocus(bool focused) override;

    // The start wait, then the board music; the countdown runs from then on.
    engine::Routine start(float time);
};
