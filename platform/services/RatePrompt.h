// Our own rate-this-app prompt. It decides for itself when to ask: from the fourth
// session on, only right after the game reports a good moment (an event), at most
// once a week, and never again once the player has rated or said "never". It asks
// in two steps: whether the player enjoys the game, then for a rating, which opens
// the store page. Its counters live in the preference store under the keys below,
// so that they survive the process (and can be reported with other records).
//
// Texts and look are asked for each time the prompt opens, so the game can take
// them from its translation table and its art.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Locator.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace engine {

class Sprite;

class RatePrompt : public EngineSystem, public Locator<RatePrompt> {
  public:
    // Preference keys: sessions started, when the prompt was last shown (Unix
    // seconds; -1 once it is done for good), events reported, play time in seconds,
    // and the time of the first opening (Unix seconds as text).
    static constexpr const char* kNrOfSessions = "NrOfSessions";
    static constexpr const char* kFirstShow = "FirstShow";
    static constexpr const char* kNrOfEvents = "NrOfEvents";
    static constexpr const char* kTimeSinceStart = "TimeSinceStart";
    static constexpr const char* kTimeSinceOpen = "TimeSinceOpen";
    static constexpr std::int32_t kDone = -1;

    struct Texts {
        std::string title, yes, no, later, send, notNow, never;
    };
    struct Look {
        std::shared_ptr<Sprite> panel, button, star;
        Color ink = Color::hex(0x3a1450);
        Color caption = Color::white();
        Color starOn = Color::hex(0xffd23f);
        Color starOff = Color::hex(0xc8b8d0);
    };
    struct Conditions {
        int minSessions = 4;
        int minEvents = 1;
        std::int64_t minSecondsBetweenShows = 7 * 24 * 3600;
    };
    enum class Step { kClosed, kAsk, kRate };

    // Adds itself to the engine's systems and removes itself again.
    explicit RatePrompt(Engine& engine);
    ~RatePrompt() override;
    RatePrompt(const RatePrompt&) = delete;
    RatePrompt& operator=(const RatePrompt&) = delete;

    // The prompt in force is currentOrNull() (nullptr: the game has none, asking does
    // nothing).

    Conditions conditions;
    void setTexts(std::function<Texts()> source) { texts_ = std::move(source); }
    void setLook(std::function<Look()> source) { look_ = std::move(source); }
    void setStoreUrl(std::string url) { storeUrl_ = std::move(url); }
    // Whether to build the dialog's objects (tests of the rules may leave them out).
    bool buildVisuals = true;

    // Counts a session; the first one also notes the time of the first opening. The
    // prompt does it itself in its first frame (after the scene's first start hooks,
    // so a store wipe at start-up cannot undo it); tests may call it.
    void startSession();
    // A good moment (a won level): counted, and the next request may show the prompt.
    void logEvent();
    // Shows the prompt when its conditions hold; returns whether it did.
    bool showIfDue();
    bool due() const;
    Step step() const { return step_; }
    int stars() const { return stars_; }

    // The buttons.
    void pressYes();    // enjoys it: on to the rating
    void pressNo();     // does not: ask again another week
    void pressLater();  // ask again another week
    void pressStar(int n);
    void pressSend();    // rate: opens the store page, done for good
    void pressNotNow();  // ask again another week
    void pressNever();   // done for good

    void afterEvents(Engine& engine) override;
    void lateUpdate(Engine& engine) override;

  private:
    void open(Step step);
    void close(bool forGood);
    void build();
    std::int64_t now() const;

    Engine& engine_;
    std::function<Texts()> texts_;
    std::function<Look()> look_;
    std::string storeUrl_;
    Step step_ = Step::kClosed;
    int stars_ = 5;
    bool sessionCounted_ = false;
    bool eventPending_ = false;
    double playTime_ = 0;
    double playTimeWritten_ = 0;
    ObjectHandle root_;
};

}  // namespace engine
