// Keeps one full-screen ad loaded, shows it when asked and loads the next one after
// every show or failure (failed loads are retried at once, then at growing pauses). Each finished show is counted under
// "SHOWN_INTERSTITIAL" (encrypted), which the withdrawal request reports.
//
// The end-of-level panel adds one to its object and calls InitializeAds() and
// LoadAd() at once; when no one has done so by the first frame, start() does it.
#pragma once

#include <string>

#include "game/ui/RetryDelay.h"
#include "platform/core/Component.h"
#include "platform/services/AdService.h"

class AdControllerInterstitial : public engine::Component,
                                 public engine::AdInitializationListener,
                                 public engine::AdLoadListener,
                                 public engine::AdShowListener {
  public:
    std::string adUnitId = "Interstitial_Android";

    void start() override;

    void InitializeAds();
    void LoadAd();
    void ShowAd();
    void initialize();

    // The service's callbacks.
    void onInitializationComplete() override;
    void onInitializationFailed(engine::AdInitializationError error, const std::string& message) override;
    void onAdLoaded(const std::string& placementId) override;
    void onAdFailedToLoad(const std::string& placementId, engine::AdLoadError error,
                          const std::string& message) override;
    void onAdShowFailure(const std::string& placementId, engine::AdShowError error,
                         const std::string& message) override;
    void onAdShowStart(const std::string& placementId) override;
    void onAdShowClick(const std::string& placementId) override;
    void onAdShowComplete(const std::string& placementId, engine::AdShowCompletionState state) override;

    // Adds one finished show to the stored count.
    static void countShownInterstitial();

  private:
    bool initializeCalled_ = false;
    RetryDelay retry_;
};
