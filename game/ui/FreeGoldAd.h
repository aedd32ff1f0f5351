// The main menu's free gold: a press plays a rewarded house ad, and one watched to
// its end pays GoldTable::kFreeGold, at most once every kFreeGoldEverySeconds (the
// time of the last payment is kept in the store, so a restart does not reset it).
// Each watched rewarded ad is counted under "SHOWN_REWARDED", which the service is
// sent. A press before the wait is over says how long is left instead.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/services/AdService.h"

class FreeGoldAd : public engine::Component,
                   public engine::AdInitializationListener,
                   public engine::AdLoadListener,
                   public engine::AdShowListener {
  public:
    static constexpr const char* kPlacement = "Rewarded_Android";

    FreeGoldAd() { disableUpdate(); }

    // The free-gold button.
    void Press();

    // Seconds until the next free gold may be paid, at the Unix time now (0: now).
    static int secondsUntilNext(std::int64_t now);
    // Adds one watched rewarded ad to the stored count; an unreadable count stays.
    static void countShownRewarded();

    // Whether an ad has been asked for and not yet ended.
    bool waitingForAd() const { return waiting_; }

    void onInitializationComplete() override {}
    void onInitializationFailed(engine::AdInitializationError error, const std::string& message) override;
    void onAdLoaded(const std::string& placementId) override;
    void onAdFailedToLoad(const std::string& placementId, engine::AdLoadError error,
                          const std::string& message) override;
    void onAdShowFailure(const std::string& placementId, engine::AdShowError error,
                         const std::string& message) override;
    void onAdShowStart(const std::string& /*placementId*/) override {}
    void onAdShowClick(const std::string& /*placementId*/) override {}
    void onAdShowComplete(const std::string& placementId, engine::AdShowCompletionState state) override;

  private:
    void noAd(const std::string& why);
    bool waiting_ = false;
};
