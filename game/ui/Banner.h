// The banner of the scenes that carry one: when its object starts it puts the
// service's banner at _bannerPosition, loads it and shows it once it has loaded;
// a load error starts the load again, at once the first time, then after growing pauses.
#pragma once

#include <string>

#include "game/ui/RetryDelay.h"
#include "platform/core/Component.h"
#include "platform/services/AdService.h"

class Banner : public engine::Component, public engine::BannerLoadListener, public engine::BannerShowListener {
  public:
    static constexpr const char* kPlacement = "Banner";

    engine::BannerPosition _bannerPosition = engine::BannerPosition::kBottomCenter;

    void start() override;

    void LoadBanner();
    void ShowBannerAd();
    // Hides the banner without destroying it (a control of the scene may call it).
    void HideBannerAd();

    void onBannerLoaded() override;
    void onBannerError(const std::string& message) override;

  private:
    RetryDelay retry_;
};
