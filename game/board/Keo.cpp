/*
 * Moves a piece each frame as its flags say, and works out its size, resting place and departure.
 * big wins over isCombo and isCombo over reset; with none set, the piece glides to the home of its
 * Row and Column, so changing those two is enough to move it. With less motion, fadeStep stands in
 * for all of this.
 */
#include "game/board/Keo.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "game/board/AutoDestroy.h"
#include "game/board/BoardLook.h"
#include "game/board/GameControll.h"
#include "game/sound/SoundController.h"
#include "game/ui/ReduceMotion.h"
#include "platform/core/Engine.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"

void Keo::setType(std::string name) {
    // Must come before the move, which empties name of its reliable value.
    kind_ = kindNumber(name);
    type = std::move(name);
}

// A number is the name's index in order of first request: the first is 0, the next new one 1.
// Entries must keep their places, since pieces store these numbers.
int Keo::kindNumber(const std::string& name) {
    // A handful of kinds in a run: a short list beats a hash of every name.
    static std::vector<std::string> known;
    for (std::size_t i = 0; i < known.size(); ++i) {
        if (known[i] == name) return static_cast<int>(i);
    }
    known.push_back(name);
    return static_cast<int>(known.size() - 1);
}

engine::Vec3 Keo::extents() const {
    const engine::Vec3 now = transform().lossyScale();
    if (!extentsKnown_ || !(now == extentsScale_)) {
        // A pulse scales the piece, not its cell: while it plays, the home cell (which
        // the extents place) stays where it is, or a top-row piece would leave the
        // frame and a bottom-row one slide over its neighbour.
        if (extentsKnown_) {
            const auto* pulse = gameObject().getComponent<engine::Animator>();
            // extentsScale_ keeps its old value here, so the scale is compared again on the next
            // call and measured once the pulse has ended, if it still differs.
            if (pulse != nullptr && pulse->isPlaying()) return extents_;
        }
        extents_ = BoardLook::colliderExtents(gameObject());
        extentsScale_ = now;
        extentsKnown_ = true;
    }
    return extents_;
}

engine::Vec3 Keo::homePosition() const {
    engine::Vec3 e = extents();
    return {GameControll::startPointX + (2.0f * e.x + GameControll::Spacing) * static_cast<float>(Column),
            GameControll::startPointY + (2.0f * e.y + GameControll::Spacing) * static_cast<float>(Row), 0.0f};
}

void Keo::stepToward(engine::Vec3 target) {
    // At speed 9, a frame of 0.02 s allows 0.18 units.
    float s = engine().time().deltaTime() * static_cast<float>(GameControll::speedCandyFall);
    transform().setPosition(engine::moveTowards(transform().position(), target, s));
}

void Keo::fadeStep() {
    auto* look = gameObject().getComponent<engine::SpriteRenderer>();
    const float step = engine().time().deltaTime() / ReduceMotion::kFadeSeconds;
    engine::Color c = look ? look->color() : engine::Color::white();
    if (big || isCombo || reset) {
        c.a = std::max(0.0f, c.a - step);
    } else {
        const engine::Vec3 home = homePosition();
        // The limit is a squared distance, so 0.0001 units. A piece given a new cell jumps there
        // transparent and fades in from the next frame.
        if ((transform().position() - home).sqrMagnitude() > 1e-8f) {
            transform().setPosition(home);
            c.a = 0.0f;
        } else {
            c.a = std::min(1.0f, c.a + step);
        }
        if (scale) {
            scale = false;
            BoardLook::playState(gameObject(), "Scale");
        }
    }
    if (look) look->setColor(c);
}

void Keo::update() {
    if (ReduceMotion::on()) {
        fadeStep();
        return;
    }
    if (big) {
        engine::Vec3 s = transform().localScale();
        // Growth compounds: a frame of 0.02 s adds 4% to the current size. Returning here keeps a
        // big combo piece from flying to the target.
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
        // A one-shot request, cleared so that the pulse isn't restarted every frame.
        scale = false;
        BoardLook::playState(gameObject(), "Scale");
    }
    stepToward(homePosition());
}

void Keo::onDestroy() {
    // The board holds its cell view against this count; leave() called by itself doesn't raise it.
    ++departures_;
    leave();
}

void Keo::leave() {
    if (!big) return;
    SoundController::instance().Play(isCombo ? SoundController::CLIP::COMBO : SoundController::CLIP::EAT);
    // With less motion the piece has faded where it was: no burst flies off.
    if (ReduceMotion::on()) return;
    auto& effect = engine().instantiate(GameData::loadEF(type), transform().position(), 0.0f);
    effect.transform().setLocalScale(transform().localScale());
    effect.addComponent<AutoDestroy>();
}
