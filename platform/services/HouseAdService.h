// Our own advertising service: it advertises nothing but the game itself. Its
// full-screen placement is a card that promotes the game's next levels; its close
// button counts a short countdown down and, once it has run out, closes the card (a
// completed show); the back key leaves it early (a skipped show). Its banner is a
// strip at the chosen screen position.
//
// Like a networked service, loading needs a connection (read from the
// reachability status) and takes a moment. Every callback is queued and handed out
// at the start of a later frame, never inside the call that caused it; a callback
// that queues more work (a reload after a failure) is answered a frame later at the
// earliest, so retries cannot nest however often they happen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/services/AdService.h"

namespace engine {

class Button;
class Text;

class HouseAdService : public AdService, public EngineSystem {
  public:
    struct Options {
        // How long a load takes before it answers (unscaled seconds).
        float loadSeconds = 1.0f;
        // How long the card stays before its close button appears.
        float closeCountdownSeconds = 3.0f;
        // Whether the card and the strip are built as UI objects (no display: tests
        // may leave them out; the logic is the same).
        bool buildVisuals = true;
    };
    // What the card says; the game fills it in with its own next levels.
    struct CardContent {
        std::string title;
        std::vector<std::string> lines;
        std::string bannerText;
    };

    // Adds itself to the engine's systems; removes itself (and its objects) again.
    explicit HouseAdService(Engine& engine);
    HouseAdService(Engine& engine, Options options);
    ~HouseAdService() override;
    HouseAdService(const HouseAdService&) = delete;
    HouseAdService& operator=(const HouseAdService&) = delete;

    void setContent(std::function<CardContent()> source) { content_ = std::move(source); }

    // The parts of a card the service drives: the close button, pressable once the
    // countdown has run out; the label that counts the whole seconds down ("" once the
    // button is offered); and the mark the button shows once it is offered.
    struct CardParts {
        Button* close = nullptr;
        Text* countdown = nullptr;
        SceneObject* closeMark = nullptr;
    };
    // Draws the card inside card, which already covers the screen (its child "Body"
    // takes a press as a click on the card), and hands back its parts. A game draws
    // its card in its own look with one; without one the card is plain.
    using CardLook = std::function<CardParts(Engine&, SceneObject& card, const CardContent&)>;
    void setCardLook(CardLook look) { look_ = std::move(look); }

    // AdService
    void initialize(const std::string& gameId, bool testMode, AdInitializationListener* listener) override;
    bool isInitialized() const override { return initialized_; }
    void load(const std::string& placementId, AdLoadListener* listener) override;
    void show(const std::string& placementId, AdShowListener* listener) override;
    void setBannerPosition(BannerPosition position) override { bannerPosition_ = position; }
    BannerPosition bannerPosition() const override { return bannerPosition_; }
    void loadBanner(const std::string& placementId, BannerLoadListener* listener) override;
    void showBanner(const std::string& placementId, BannerShowListener* listener) override;
    void hideBanner(bool destroy = false) override;

    // The card, as the player sees it (also for scripted runs and tests).
    bool cardShowing() const { return card_.open; }
    // Seconds until the close button appears (0 once it has).
    float closeCountdown() const { return card_.open ? card_.countdown : 0.0f; }
    bool closeOffered() const { return card_.open && card_.countdown <= kCountdownSlack; }
    // The close button: ends a completed show. Does nothing before it is offered.
    void closeCard();
    // Leaving the card early (the back key): ends a skipped show.
    void skipCard();
    // A press on the card's body.
    void clickCard();
    // The card's and the strip's scene objects (nullptr when there is none).
    SceneObject* cardObject() const { return card_.object.get(); }
    SceneObject* bannerObject() const { return banner_.object.get(); }
    bool bannerShowing() const;
    bool placementLoaded(const std::string& placementId) const { return loaded_.count(placementId) != 0; }

    // EngineSystem
    void afterEvents(Engine& engine) override;
    void lateUpdate(Engine& engine) override;

  private:
    // Frame times that sum to a whole second count as one.
    static constexpr float kCountdownSlack = 1e-3f;
    struct Event {
        std::int64_t afterFrame;  // handed out in a frame later than this one
        double due;               // and not before this unscaled time
        std::function<void()> deliver;
    };
    void post(double delaySeconds, std::function<void()> deliver);
    bool connected() const;
    void endShow(AdShowCompletionState state);
    void buildCard();
    CardParts plainCard(SceneObject& root, const CardContent& content);
    void buildBanner();
    void refreshCard();

    Engine& engine_;
    Options options_;
    std::function<CardContent()> content_;
    CardLook look_;
    std::vector<Event> queue_;
    bool initRequested_ = false;
    bool initialized_ = false;
    std::set<std::string> loaded_;
    BannerPosition bannerPosition_ = BannerPosition::kBottomCenter;

    struct Card {
        bool open = false;
        float countdown = 0.0f;
        int shownSeconds = -1;
        std::string placementId;
        AdShowListener* listener = nullptr;
        std::weak_ptr<void> listenerLife;
        ObjectHandle object;
        CardParts parts;
    } card_;
    struct Strip {
        bool loaded = false;
        std::string placementId;
        ObjectHandle object;
        BannerShowListener* listener = nullptr;
        std::weak_ptr<void> listenerLife;
    } banner_;
};

}  // namespace engine
