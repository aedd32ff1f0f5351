// The one sound player of the process: one voice per clip, so playing a clip again
// restarts it and different clips overlap. The first player made wins and survives
// scene changes.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/core/Component.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class SoundController : public engine::Component {
  public:
    enum class CLIP : int {
        MAINMENU_MORNING = 0,
        MAINMENU_NIGHT = 1,
        BACKGROUND_MORNING = 2,
        BACKGROUND_NIGHT = 3,
        CLICK = 4,
        EAT = 5,
        COMBO = 6,
        CLEAR = 7,
        SEVENT = 8,
        WIN = 9,
        FAIL = 10,
    };

    static inline SoundController* Intance = nullptr;
    // The live player; throws engine::Error when none has been made yet.
    static SoundController& instance();

    // Clips, set by the scene.
    std::shared_ptr<engine::AudioClip> MainMenuMorning, MainMenuNight, BackGroundMorning, BackGroundNight, Click, Eat,
        Combo, Clear, Seven, Win, Fail;
    // The soft "no" of a tap that clears nothing: a voice of its own beside the eleven
    // (a clip number from scene data never reaches it), made last, played quietly.
    std::shared_ptr<engine::AudioClip> Nope;
    static constexpr float kNopeVolume = 0.45f;
    // Voices, made at start.
    engine::AudioSource* AudioSrMenuMoning = nullptr;
    engine::AudioSource* AudioSrMenuNight = nullptr;
    engine::AudioSource* AudioSrBGMoning = nullptr;
    engine::AudioSource* AudioSrBGNight = nullptr;
    engine::AudioSource* AudioSrClick = nullptr;
    engine::AudioSource* AudioSrEat = nullptr;
    engine::AudioSource* AudioSrCombo = nullptr;
    engine::AudioSource* AudioSrClear = nullptr;
    engine::AudioSource* AudioSrSeven = nullptr;
    engine::AudioSource* AudioSrWin = nullptr;
    engine::AudioSource* AudioSrFail = nullptr;
    engine::AudioSource* AudioSrNope = nullptr;
    std::vector<engine::AudioSource*> ListAudio;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void Play(CLIP clip);
    void Play(CLIP clip, bool loop);
    // How often Play has been asked for the clip by this player (for checks that a
    // sound is heard once, which a voice that simply restarts cannot tell).
    int timesPlayed(CLIP clip) const;
    void StopClip(CLIP clip);
    void PlayNope();
    int timesNopePlayed() const { return nopes_; }
    engine::AudioSource* GetClip(CLIP clip);
    void StopAll();
    void StopAll(bool mute);
    void Init();
    engine::AudioSource* getAudioSource(std::shared_ptr<engine::AudioClip> clip);

    // Night is before 6:00 and after 18:59 by the device's local clock.
    static bool isNight(int hour) { return hour < 6 || hour > 18; }
    // A value outside the enumeration (a clip number from scene data) is the click.
    static CLIP known(CLIP clip);

  private:
    std::array<int, 11> plays_{};
    int nopes_ = 0;
};
