// The keyboard focus: a ring over one control, moved by Tab (Shift+Tab back) and
// the arrow keys, pressed by Space or Enter. Its stops are found each time, never
// registered: the active, interactable buttons (with handlers), toggles and text
// fields that a press could reach now, so a panel that catches presses over the
// rest of the screen keeps the ring inside it. Controls scrolled out of a scroll
// view's window (or under a bar over its edge) are stops too, and focusing one
// scrolls it, ring and all, clear of whatever stands over the window's edges. A
// ring on a control that something now covers is not drawn. Stops are in
// reading order (rows from the top, each from the left); Tab goes through them
// round, the arrows go to the nearest stop that way. A keyboard world (the board)
// the pointer could reach is a stop too; while the ring rests on it, the arrows,
// Space and Enter are its keys.
//
// A focused text field keeps its keys, but for Up and Down, which leave it, and
// Tab where the fields' own order would wrap round (or has no next field): from
// the last field of a form Tab goes on to the form's buttons. The ring shows while the keyboard is in use and
// hides when the pointer goes down. The back key that nothing took presses the
// reachable cancel button (Button::setCancel). Make it after the UI system, so it
// draws on top and reads the keys after the UI took the presses.
#pragma once

#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/render/Display.h"

namespace engine {

class KeyboardWorld;
class UiSystem;

class KeyboardFocus : public EngineSystem {
  public:
    KeyboardFocus(UiSystem& ui, Display& display) : ui_(ui), display_(display) {}

    void afterEvents(Engine& engine) override;
    void lateUpdate(Engine& engine) override;
    void render(Engine& engine) override;

    // The controls the ring can reach now, in reading order.
    std::vector<SceneObject*> stops(Engine& engine);
    // The keyboard world the ring can reach now (nullptr: none, or a panel covers it).
    KeyboardWorld* world(Engine& engine);
    // The control under the ring (nullptr: none, or the world).
    SceneObject* focused() const { return focused_.get(); }
    bool worldFocused() const { return onWorld_; }
    bool ringShown() const { return shown_; }
    // Puts the ring on a control (nullptr: on the world when there is one).
    void focus(Engine& engine, SceneObject* control);

  private:
    struct Stop {
        SceneObject* object = nullptr;  // nullptr: the world
        RectF screen;
    };
    std::vector<Stop> stopList(Engine& engine);
    bool reachable(Engine& engine, SceneObject& control);
    bool handle(Engine& engine, const TextEvent& key);
    void move(Engine& engine, int step);
    void moveToward(Engine& engine, Key arrow);
    void press(Engine& engine);
    void reveal(Engine& engine, SceneObject& control);
    // The rows of the window (top, bottom in screen pixels) that nothing over the list
    // covers in the control's columns.
    std::pair<float, float> clearSpan(Engine& engine, SceneObject& list, RectF window, RectF control);
    void keepValid(Engine& engine);

    UiSystem& ui_;
    Display& display_;
    ObjectHandle focused_;
    bool onWorld_ = false;
    // The ring is where the player (or the game) put it, not where it fell for want
    // of anything else.
    bool chosen_ = false;
    bool shown_ = false;
    Vec2 lastPointer_{};
};

}  // namespace engine
