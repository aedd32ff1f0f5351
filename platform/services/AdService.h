// What the game needs of an advertising service: initialise it, load and show
// full-screen placements, and put a banner somewhere on the screen. Every result
// comes back through a listener, always on a later frame than the call that caused
// it, so a listener may call the service again from inside a callback (a reload
// after a failed load) without the calls nesting.
//
// Listeners are not owned. A queued callback for a listener that has been
// destroyed in the meantime is dropped (each listener carries a life token).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Locator.h"

namespace engine {

enum class BannerPosition { kTopLeft, kTopCenter, kTopRight, kBottomLeft, kBottomCenter, kBottomRight, kCenter };

enum class AdInitializationError { kInvalidArgument, kInternalError, kUnknown };
enum class AdLoadError { kNotInitialized, kNoConnection, kInvalidArgument, kNoFill, kInternalError, kUnknown };
enum class AdShowError {
    kNotInitialized,
    kNotReady,
    kAlreadyShowing,
    kNoConnection,
    kInvalidArgument,
    kInternalError,
    kUnknown
};
enum class AdShowCompletionState { kSkipped, kCompleted, kUnknown };

// The names the log lines use ("NOT_READY", "COMPLETED").
std::string_view nameOf(AdInitializationError error);
std::string_view nameOf(AdLoadError error);
std::string_view nameOf(AdShowError error);
std::string_view nameOf(AdShowCompletionState state);
std::string_view nameOf(BannerPosition position);

// The common base of every listener: its life token tells the service whether the
// listener still exists when a queued callback falls due.
class AdListener {
  public:
    AdListener() : life_(std::make_shared<char>(0)) {}
    AdListener(const AdListener&) = delete;
    AdListener& operator=(const AdListener&) = delete;
    virtual ~AdListener() = default;
    std::weak_ptr<void> lifeToken() const { return life_; }

  private:
    std::shared_ptr<char> life_;
};

class AdInitializationListener : public virtual AdListener {
  public:
    virtual void onInitializationComplete() = 0;
    virtual void onInitializationFailed(AdInitializationError error, const std::string& message) = 0;
};

class AdLoadListener : public virtual AdListener {
  public:
    virtual void onAdLoaded(const std::string& placementId) = 0;
    virtual void onAdFailedToLoad(const std::string& placementId, AdLoadError error, const std::string& message) = 0;
};

class AdShowListener : public virtual AdListener {
  public:
    virtual void onAdShowFailure(const std::string& placementId, AdShowError error, const std::string& message) = 0;
    virtual void onAdShowStart(const std::string& placementId) = 0;
    virtual void onAdShowClick(const std::string& placementId) = 0;
    virtual void onAdShowComplete(const std::string& placementId, AdShowCompletionState state) = 0;
};

class BannerLoadListener : public virtual AdListener {
  public:
    virtual void onBannerLoaded() = 0;
    virtual void onBannerError(const std::string& message) = 0;
};

class BannerShowListener : public virtual AdListener {
  public:
    virtual void onBannerShown() {}
    virtual void onBannerHidden() {}
    virtual void onBannerClicked() {}
};

class AdService : public Locator<AdService> {
  public:
    virtual ~AdService() = default;

    // listener may be nullptr (no one wants to hear about it).
    virtual void initialize(const std::string& gameId, bool testMode, AdInitializationListener* listener) = 0;
    virtual bool isInitialized() const = 0;

    virtual void load(const std::string& placementId, AdLoadListener* listener) = 0;
    // A placement that has not finished loading is reported as a show failure.
    virtual void show(const std::string& placementId, AdShowListener* listener) = 0;

    // Where the next banner goes; bottom centre until set.
    virtual void setBannerPosition(BannerPosition position) = 0;
    virtual BannerPosition bannerPosition() const = 0;
    virtual void loadBanner(const std::string& placementId, BannerLoadListener* listener) = 0;
    virtual void showBanner(const std::string& placementId, BannerShowListener* listener) = 0;
    // Hides the banner; it can be shown again without a new load unless destroyed.
    virtual void hideBanner(bool destroy = false) = 0;

    // The service the game talks to. current() throws engine::Error when none is bound.
    static AdService& current();
};

}  // namespace engine
