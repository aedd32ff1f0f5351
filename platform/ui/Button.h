// A button: calls its press handlers when a press that began on it ends on it.
// A disabled button takes the press (the board does not see it) but calls nothing.
// It shows its state on its target graphic (the image on the same object unless
// set): a darker tint while held, faded while disabled.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Sprite.h"
#include "platform/ui/PointerHandler.h"

namespace engine {

class Graphic;

class Button : public Component, public PointerHandler {
  public:
    using Handler = std::function<void()>;
    // Handlers run in the order added; returns an id for removeHandler.
    std::size_t addHandler(Handler h);
    void removeHandler(std::size_t id);
    void clearHandlers();
    // Runs the handlers as a press would (scenes and tests use it).
    void press();

    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }
    bool pressed() const { return held_; }
    // A button without handlers (the dim behind a panel that only catches presses)
    // is no stop of the keyboard focus.
    bool hasHandlers() const { return !handlers_.empty(); }
    // A close or back button: the back key presses it when nothing else took the
    // back key and the button is among the controls the keyboard can reach.
    bool isCancel() const { return cancel_; }
    void setCancel(bool on) { cancel_ = on; }

    void setTargetGraphic(Graphic* g) { target_ = g; }
    Graphic* targetGraphic() const;
    Color pressedTint = {0.8f, 0.8f, 0.8f, 1.0f};
    Color disabledTint = {0.75f, 0.75f, 0.75f, 0.6f};

    void update() override;

    void pointerDown(const UiPointer&) override;
    void pointerUp(const UiPointer&, bool inside) override;
    void pointerCancel() override { held_ = false; }

  private:
    std::vector<std::pair<std::size_t, Handler>> handlers_;
    std::size_t nextId_ = 1;
    bool interactable_ = true;
    bool held_ = false;
    bool cancel_ = false;
    Graphic* target_ = nullptr;
};

}  // namespace engine
