/*
 * Plays one keyframed clip at a time on an object's scale and tint. play selects a stored clip and
 * shows its first frame, update advances the clock each frame, and both go through apply, which
 * samples the keys and writes the result to the transform and the tint. A null current_ means
 * nothing is playing, and apply must not be called then. Keys must be in time order, because
 * sampling and duration both rely on it.
 */
#include "platform/render/Animator.h"

#include <algorithm>

#include "platform/base/Error.h"
#include "platform/core/Changes.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Tintable.h"

namespace engine {

namespace {
Tintable* tintOf(SceneObject& o) {
    for (const auto& c : o.components()) {
        if (auto* t = dynamic_cast<Tintable*>(c.get())) return t;
    }
    return nullptr;
}
}  // namespace

// The longest track sets the length; shorter tracks hold their last value until then. A clip
// without keys lasts 0.
float AnimationClip::duration() const {
    float d = 0.0f;
    if (!scale.empty()) d = std::max(d, scale.back().time);
    if (!color.empty()) d = std::max(d, color.back().time);
    if (!alpha.empty()) d = std::max(d, alpha.back().time);
    return d;
}

// No keys gives 1, which changes nothing as a multiplier. With keys 1.0 at 0 s and 1.25 at 0.1 s,
// t = 0.05 gives u = 0.5 and the value 1.125.
float AnimationClip::sample(const std::vector<FloatKey>& keys, float t) {
    if (keys.empty()) return 1.0f;
    if (t <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const FloatKey& a = keys[i - 1];
            const FloatKey& b = keys[i];
            const float u = b.time > a.time ? (t - a.time) / (b.time - a.time) : 1.0f;
            return a.value + (b.value - a.value) * u;
        }
    }
    return keys.back().value;
}

Color AnimationClip::sample(const std::vector<ColorKey>& keys, float t) {
    if (keys.empty()) return Color::white();
    if (t <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const ColorKey& a = keys[i - 1];
            const ColorKey& b = keys[i];
            const float u = b.time > a.time ? (t - a.time) / (b.time - a.time) : 1.0f;
            return {a.value.r + (b.value.r - a.value.r) * u, a.value.g + (b.value.g - a.value.g) * u,
                    a.value.b + (b.value.b - a.value.b) * u, a.value.a + (b.value.a - a.value.a) * u};
        }
    }
    return keys.back().value;
}

AnimationClip AnimationClip::pulse(float peak, float seconds) {
    AnimationClip c;
    // The swell takes 40% of the time: by default the peak is at 0.1 s and the end at 0.25 s. The
    // last key is 1, so the object finishes at its resting scale.
    c.scale = {{0.0f, 1.0f}, {seconds * 0.4f, peak}, {seconds, 1.0f}};
    return c;
}

// current_ points into this map, whose entries stay in place when others are added. Reusing the
// name of the playing state replaces the clip being played.
void Animator::addState(std::string name, AnimationClip clip) { states_[std::move(name)] = std::move(clip); }

void Animator::play(const std::string& name) {
    auto it = states_.find(name);
    if (it == states_.end()) throw Error("no animator state " + name);
    // A restart keeps the resting scale of the run it interrupts, so repeated
    // pulses never ratchet the piece bigger.
    if (!current_) restingScale_ = transform().localScale();
    current_ = &it->second;
    currentName_ = name;
    time_ = 0.0f;
    apply(0.0f);
}

void Animator::stop() {
    if (!current_) return;
    // The end values are applied while current_ is still set, because apply reads the clip through
    // it.
    apply(current_->duration());
    current_ = nullptr;
}

void Animator::onDisable() { stop(); }

void Animator::update() {
    if (!current_) return;
    Changes::busy();
    time_ += engine().time().deltaTime();
    const float d = current_->duration();
    // A looping clip of length 0 must not enter the loop, as subtracting 0 would never end. It
    // falls through and finishes at once.
    if (current_->loop && d > 0.0f) {
        while (time_ > d) time_ -= d;
        apply(time_);
        return;
    }
    if (time_ >= d) {
        // Sampling at d rather than at time_ lands on the end values even when a long frame
        // overshoots.
        apply(d);
        current_ = nullptr;
        return;
    }
    apply(time_);
}

void Animator::apply(float t) {
    if (!current_->scale.empty()) {
        // The factor applies to the stored resting scale, not the current one, so frames do not
        // compound.
        const float m = AnimationClip::sample(current_->scale, t);
        transform().setLocalScale(restingScale_ * m);
    }
    if (current_->color.empty() && current_->alpha.empty()) return;
    Tintable* tint = tintOf(gameObject());
    if (!tint) return;
    // Without colour keys the present tint is the base, so an alpha-only clip keeps the object's
    // colour. Where both tracks exist, the alpha track overrides the alpha of the colour keys.
    Color c = current_->color.empty() ? tint->tint() : AnimationClip::sample(current_->color, t);
    if (!current_->alpha.empty()) c.a = AnimationClip::sample(current_->alpha, t);
    tint->setTint(c);
}

}  // namespace engine
