// A headless engine on SDL's offscreen display with the engine layer's systems.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Routine.h"
#include "platform/render/Collider2D.h"
#include "platform/render/Display.h"
#include "platform/render/Picture.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Stage.h"

struct HeadlessStage {
    explicit HeadlessStage(int width = 180, int height = 320)
        : display({"test", width, height, true}), stage(engine, display) {}
    engine::Engine engine;
    engine::Display display;
    engine::Stage stage;
    ~HeadlessStage() { engine.shutdown(); }
};

// SDL keeps an error text per thread until SDL_Quit; quit at the end of the program.
inline struct SdlQuitAtExit {
    ~SdlQuitAtExit() {
        engine::Fonts::closeAll();
        SDL_Quit();
    }
} gSdlQuitAtExit;

// A sprite with a unit box collider at `at`, scaled evenly, drawn at sorting order `order`.
inline engine::SceneObject& piece(engine::Engine& e, const char* name, engine::Vec3 at, float scale, int order,
                                  std::shared_ptr<engine::Sprite> sprite = {}) {
    engine::SceneObject& o = e.createObject(name);
    o.transform().setLocalPosition(at);
    o.transform().setLocalScale({scale, scale, scale});
    o.addComponent<engine::SpriteRenderer>(sprite, order);
    o.addComponent<engine::BoxCollider2D>(engine::Vec2{1, 1});
    return o;
}

inline std::string fixture(const std::string& name) { return std::string(FZ_TEST_DIR) + "/fixtures/" + name; }

// Runs one frame and returns the screen as it was at the end of it; the capture
// belongs to owner's routines.
inline engine::Picture captureAfterFrame(HeadlessStage& s, engine::SceneObject& owner) {
    engine::Picture shot;
    s.engine.startRoutine(owner, [](engine::Picture& out, engine::Display& d) -> engine::Routine {
        co_await engine::Wait::endOfFrame();
        out = engine::ScreenCapture::captureScreen(d);
    }(shot, s.display));
    s.engine.step(1.0f / 60);
    return shot;
}
