/*
 * Moves scene objects vertically over time, one list entry per motion. Tween's static calls reach
 * the list through a process-wide pointer that the TweenSystem constructor sets, so a system must
 * exist before moveY. Each lateUpdate takes the whole list, advances every entry by the frame's
 * delta time and puts back those still waiting or moving. Completion callbacks run last, once the
 * list is whole again.
 */
#include "platform/render/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Error.h"
#include "platform/core/Changes.h"

namespace engine {

namespace {
TweenSystem* gCurrent = nullptr;
}

float easeValue(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::kLinear:
            return t;
        case Ease::kInOutExpo: {
            // The plain curve jumps by 2^-11 at each end; this one is shifted and
            // stretched to start at exactly 0 and land at exactly 1, so a panel
            // neither twitches when its delay ends nor stops short.
            constexpr float kFloor = 1.0f / 1024.0f;
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            // At t = 0.25 the power is 2^-5 = 32/1024, so the result is 0.5 * 31/1023, about
            // 0.015; both halves meet at 0.5.
            if (t < 0.5f) return 0.5f * (std::pow(2.0f, 20.0f * t - 10.0f) - kFloor) / (1.0f - kFloor);
            return 1.0f - 0.5f * (std::pow(2.0f, -20.0f * t + 10.0f) - kFloor) / (1.0f - kFloor);
        }
    }
    return t;
}

TweenSystem::TweenSystem() { gCurrent = this; }
TweenSystem::~TweenSystem() {
    // Destroying an older system leaves a newer one current.
    if (gCurrent == this) gCurrent = nullptr;
}
TweenSystem* TweenSystem::current() { return gCurrent; }

std::uint64_t TweenSystem::add(ObjectHandle object, float target, float seconds, float delay, Ease ease,
                               std::function<void()> onComplete) {
    Motion m;
    // Ids start at 1, so 0 never names a motion.
    m.id = nextId_++;
    m.object = object;
    m.target = target;
    m.seconds = std::max(0.0f, seconds);
    m.delay = std::max(0.0f, delay);
    m.ease = ease;
    m.onComplete = std::move(onComplete);
    motions_.push_back(std::move(m));
    return motions_.back().id;
}

void TweenSystem::cancel(std::uint64_t id) {
    std::erase_if(motions_, [id](const Motion& m) { return m.id == id; });
}

void TweenSystem::lateUpdate(Engine& engine) {
    if (!motions_.empty()) Changes::busy();
    const float dt = engine.time().deltaTime();
    // Callbacks may start new motions; those begin in the next frame.
    std::vector<Motion> active;
    active.swap(motions_);
    std::vector<std::function<void()>> done;
    for (Motion& m : active) {
        SceneObject* o = m.object.get();
        // A motion whose object is gone is dropped without calling onComplete.
        if (!o) continue;
        float step = dt;
        if (m.delay > 0.0f) {
            // The frame's time beyond the delay goes to the movement: with 0.01 s of delay left
            // and a 0.016 s frame, the motion advances 0.006 s.
            const float used = std::min(m.delay, step);
            m.delay -= used;
            step -= used;
            if (m.delay > 0.0f) {
                motions_.push_back(std::move(m));
                continue;
            }
        }
        // Read afresh each frame and changed in y only, so x and z stay free for other code to
        // move.
        Vec3 p = o->transform().localPosition();
        if (!m.begun) {
            m.begun = true;
            m.from = p.y;
        }
        m.elapsed += step;
        // Zero seconds gives 1, which finishes the motion in this step.
        const float u = m.seconds > 0.0f ? m.elapsed / m.seconds : 1.0f;
        p.y = m.from + (m.target - m.from) * easeValue(m.ease, u);
        if (u >= 1.0f) p.y = m.target;
        o->transform().setLocalPosition(p);
        if (u >= 1.0f) {
            // Held back until the loop ends, so a callback that cancels another motion finds it in
            // motions_ if it is still running.
            if (m.onComplete) done.push_back(std::move(m.onComplete));
        } else {
            motions_.push_back(std::move(m));
        }
    }
    for (auto& fn : done) Engine::guarded(fn);
}

std::uint64_t Tween::moveY(SceneObject& object, float y, float seconds, float delay, std::function<void()> onComplete,
                           Ease ease) {
    TweenSystem* s = TweenSystem::current();
    if (!s) throw Error("no tween system");
    return s->add(object.handle(), y, seconds, delay, ease, std::move(onComplete));
}

void Tween::cancel(std::uint64_t id) {
    if (TweenSystem* s = TweenSystem::current()) s->cancel(id);
}

}  // namespace engine
