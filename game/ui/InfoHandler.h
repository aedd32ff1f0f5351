// The pop-up panel's animator, on the panel's own scene object: it shows the
// queued messages one after another. A message is prepared (text, background,
// colour, icon, font style), slides in over 1 s, stays m_delayExitTime and slides
// out in 0.1 s; the next one waits m_maxTimeForPopup, counted from the end of the
// slide-in. So messages queued together appear 2.5 s apart, and the first one of
// a scene at once. With less motion the slide-in takes 0.2 s and the message stays
// up the time saved, so the cadence is the same. A longer text stays up longer, by
// kSecondsPerCharacter for each of its characters, and the next one waits as long
// again, so every message can be read to its end.
//
// When it starts it drops the messages an earlier scene's panel left waiting, but
// keeps the ones queued while no panel was there to take them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/ui/PopUpType.h"
#include "game/ui/SliderDataRunTimeSet.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"

namespace engine {
class Image;
class RichText;
class Sprite;
}  // namespace engine

class InfoHandler : public engine::Component {
  public:
    InfoHandler();
    ~InfoHandler() override;

    float m_maxTimeForPopup = 1.5f;
    float m_currentTime = 0.0f;
    SliderDataRunTimeSet* runtimeList = nullptr;
    engine::Image* m_panelImage = nullptr;
    engine::RichText* m_Text = nullptr;
    engine::Image* m_Sprite = nullptr;
    bool m_DrawIcon = true;
    std::shared_ptr<engine::Sprite> basePanel;
    engine::Color baseColor = engine::Color::white();
    engine::Vec2 offset{0.0f, 0.0f};
    float m_SlideInY = 0.0f;
    float m_SlideOutY = 0.0f;
    float m_delayExitTime = 1.0f;
    bool messageComplete = true;

    // The inset the text takes from the panel's left edge when no icon is shown.
    static constexpr float kTextInsetWithoutIcon = 15.0f;

    void ShowPopUp(const std::string& a_Message, std::shared_ptr<PopUpType> a_type);
    void SlideIn();
    // longer: seconds the message stays up beyond m_delayExitTime (and the next
    // one waits beyond its usual time).
    void SlideOut(float longer = 0.0f);
    void SetDataInPanel();

    void start() override;
    void update() override;
    void onDestroy() override;

    // Told apart from every other panel of the process, so the queue knows whose
    // messages are whose.
    std::uint64_t serial() const { return serial_; }

    // The usual slide-in.
    static constexpr float kSlideInSeconds = 1.0f;
    // The reading time a message gets on top of m_delayExitTime, per character.
    static constexpr float kSecondsPerCharacter = 0.06f;
    // The reading time of a message's text (its tags left out).
    static float readingSeconds(const std::string& message);
    // How long the message shown last stays up after its slide-in.
    float shownSeconds() const { return m_delayExitTime + reading_; }

  private:
    engine::Routine completeAfter(float seconds);
    std::uint64_t serial_;
    float reading_ = 0.0f;
};
