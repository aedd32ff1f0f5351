// Writes the bound preference store when the application loses focus and when it
// quits: phones kill background apps without notice, so what was set is written
// then. It takes part in the engine's frames from its construction to its
// destruction; with no store bound it does nothing.
#pragma once

#include "platform/core/Engine.h"

namespace engine {

class PrefsFlush final : public EngineSystem {
  public:
    explicit PrefsFlush(Engine& engine);
    ~PrefsFlush() override;
    PrefsFlush(const PrefsFlush&) = delete;
    PrefsFlush& operator=(const PrefsFlush&) = delete;

    void focusChanged(Engine&, bool focused) override;
    void applicationQuit(Engine&) override;

  private:
    Engine& engine_;
};

}  // namespace engine
