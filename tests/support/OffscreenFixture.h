// What a test of a scene or a board stands on: the real engine, drawn offscreen by
// its display, with its UI stage, reading the built asset folder, and a quiet log.
// A fixture opens it in SetUp once its own bindings are made and closes it in
// TearDown before it undoes them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Display.h"
#include "platform/ui/Stage.h"

namespace testsupport {

class OffscreenFixture : public ::testing::Test {
  public:
    engine::Engine& e() { return *engine_; }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) e().step(frameTime);
    }
    void wait(float seconds) { step(static_cast<int>(seconds / frameTime + 0.5f)); }

    // The scene, built and through its first frames, and the one T it carries.
    template <typename T>
    T& openScene(const std::string& scene) {
        e().loadSceneNow(scene);
        step(2);
        T* found = e().findObjectOfType<T>();
        if (!found) throw std::runtime_error("the scene " + scene + " carries no " + typeid(T).name());
        return *found;
    }

    // The frame time every step takes (a test may play at another frame rate).
    float frameTime = 1.0f / 60.0f;

    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::Display> display_;
    std::unique_ptr<engine::Stage> stage_;

  protected:
    void openEngine() {
        engine::Log::setEcho(false);
        engine::Log::clear();
        engine_ = std::make_unique<engine::Engine>();
        engine::DisplayOptions options;
        options.headless = true;
        display_ = std::make_unique<engine::Display>(options);
        stage_ = std::make_unique<engine::Stage>(*engine_, *display_);
        engine_->resources().setAssetFolder(FZ_BINARY_DIR "/assets");
    }
    // The stage goes first and the display last: each holds on to the one before.
    void closeEngine() {
        stage_.reset();
        engine_.reset();
        display_.reset();
        engine::Log::setEcho(true);
    }
};

}  // namespace testsupport
