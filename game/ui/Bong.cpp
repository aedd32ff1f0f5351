#include "game/ui/Bong.h"

#include "platform/core/Engine.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Tintable.h"
#include "platform/ui/Image.h"

void Bong::awake() { engine().destroy(gameObject(), kLife); }

void Bong::update() {
    // A trail in the world or on the UI: whichever drawing the object carries.
    engine::Tintable* t = gameObject().getComponent<engine::SpriteRenderer>();
    if (!t) t = gameObject().getComponent<engine::Image>();
    if (!t) return;
    engine::Color c = t->tint();
    c.a -= engine().time().deltaTime();
    t->setTint(c);
}
