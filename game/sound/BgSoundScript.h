// The background track: one looping bed of sound named in the scene, heard for as
// long as the preference "MusicPlayer" is non-zero. It plays under the music by time
// of day rather than instead of it, so its material must be one that sits under any
// of the four tracks. The first copy made in the process stays and survives scene
// changes; later copies destroy their own object.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace engine {
class AudioSource;
}

class BgSoundScript : public engine::Component {
  public:
    static inline BgSoundScript* instance = nullptr;

    // The object's first voice, given the clip at start (the scene may have set its
    // volume and looping on it already).
    engine::AudioSource* musicToReproduce = nullptr;
    // The resource path of the track's clip; a path that holds no clip leaves the
    // track silent.
    std::string nameOfAudiToLoad;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
};
