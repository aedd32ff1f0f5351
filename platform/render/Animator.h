// Named animation states made of short keyframed changes of scale, colour and
// alpha. Scale keys multiply the object's resting scale (the scale it had when
// the state began), so a pulse always comes back to where it started, whatever
// scale the piece was given. Colour and alpha act on the first Tintable (sprite
// renderer, UI image or text) of the object.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

struct AnimationClip {
    struct FloatKey {
        float time;
        float value;
    };
    struct ColorKey {
        float time;
        Color value;
    };
    std::vector<FloatKey> scale;  // multiplier of the resting scale
    std::vector<ColorKey> color;  // tint, alpha included
    std::vector<FloatKey> alpha;  // alpha only
    bool loop = false;

    float duration() const;
    // Linear between keys, held before the first and after the last.
    static float sample(const std::vector<FloatKey>& keys, float t);
    static Color sample(const std::vector<ColorKey>& keys, float t);

    // The piece's tap feedback: a quick swell to peak times the resting scale and back.
    static AnimationClip pulse(float peak = 1.25f, float seconds = 0.25f);
};

class Animator : public Component {
  public:
    void addState(std::string name, AnimationClip clip);
    bool hasState(const std::string& name) const { return states_.count(name) != 0; }
    // Starts the state from its beginning, also when it is already playing. An
    // unknown name throws engine::Error.
    void play(const std::string& name);
    // Ends the state at once, leaving its end values in place.
    void stop();
    bool isPlaying() const { return current_ != nullptr; }
    const std::string& currentState() const { return currentName_; }

    void update() override;
    void onDisable() override;

  private:
    void apply(float t);
    std::map<std::string, AnimationClip> states_;
    const AnimationClip* current_ = nullptr;
    std::string currentName_;
    float time_ = 0.0f;
    Vec3 restingScale_{1, 1, 1};
};

}  // namespace engine
