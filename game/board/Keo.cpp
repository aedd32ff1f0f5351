#include "game/board/Keo.h"

#include "game/board/AutoDestroy.h"
#include "game/board/BoardLook.h"
#include "game/board/GameControll.h"
#include "game/ui/SoundController.h"
#include "platform/core/Engine.h"

engine::Vec3 Keo::extents() const { return BoardLook::colliderExtents(gameObject()); }

engine::Vec3 Keo::homePosition() const {
    engine::Vec3 e = extents();
    return {GameControll::startPointX + (2.0f * e.x + GameControll::Spacing) * static_cast<float>(Column),
            GameControll::startPointY + (2.0f * e.y + GameControll::Spacing) * static_cast<float>(Row), 0.0f};
}

void Keo::stepToward(engine::Vec3 target) {
    float s = engine().time().deltaTime() * static_cast<float>(GameControll::speedCandyFall);
    transform().setPosition(engine::moveTowards(transform().position(), target, s));
}

void Keo::update() {
    if (big) {
        engine::Vec3 s = transform().localScale();
        transform().setLocalScale(s + s * (engine().time().deltaTime() * 2.0f));
        return;
    }
    if (isCombo) {
        if (engine::SceneObject* target = GameData::TargetCombo.get()) stepToward(target->transform().position());
        return;
    }
    if (reset) {
        stepToward(GameData::vecReset);
        return;
    }
    if (scale) {
        scale = false;
        BoardLook::playState(gameObject(), "Scale");
    }
    stepToward(homePosition());
}

void Keo::onDestroy() { leave(); }

void Keo::leave() {
    if (!big) return;
    SoundController::instance().Play(isCombo ? SoundController::CLIP::COMBO : SoundController::CLIP::EAT);
    auto& effect = engine().instantiate(GameData::loadEF(type), transform().position(), 0.0f);
    effect.transform().setLocalScale(transform().localScale());
    effect.addComponent<AutoDestroy>();
}
