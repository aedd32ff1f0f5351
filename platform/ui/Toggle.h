// An on/off switch: a press flips it and calls its change handlers with the new
// state. Its check graphic (an object, e.g. a tick image) is shown while on.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/PointerHandler.h"

namespace engine {

class SceneObject;

class Toggle : public Component, public PointerHandler {
  public:
    using Handler = std::function<void(bool)>;
    bool isOn() const { return on_; }
    // Calls the change handlers when the state changes and notify is set.
    void setIsOn(bool on, bool notify = true);
    std::size_t addHandler(Handler h);
    void clearHandlers() { handlers_.clear(); }

    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }
    // Shown while on, hidden while off.
    void setCheck(SceneObject* check);
    // Shown while off, hidden while on (an "off" face; optional).
    void setOffFace(SceneObject* face);

    void awake() override { show(); }
    void pointerDown(const UiPointer&) override { held_ = interactable_; }
    void pointerUp(const UiPointer&, bool inside) override;
    void pointerCancel() override { held_ = false; }

  private:
    void show();
    bool on_ = false;
    bool interactable_ = true;
    bool held_ = false;
    ObjectHandle check_, offFace_;
    std::vector<std::pair<std::size_t, Handler>> handlers_;
    std::size_t nextId_ = 1;
};

}  // namespace engine
