/*
 * Keeps a banner on screen by chaining callbacks: start sets the position and requests a load, a
 * loaded banner is shown at once, and a failed load is requested again through the retry delay.
 */
#include "game/ui/Banner.h"

#include "game/GameSettings.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"

void Banner::start() {
    engine::AdService& ads = engine::AdService::current();
    ads.setBannerPosition(_bannerPosition);
    // The null listener means initialization results are not reported here; only the banner
    // callbacks are.
    ads.initialize(engine::Settings::global().get(game::setting::kAdGameId), false, nullptr);
    LoadBanner();
}

void Banner::LoadBanner() { engine::AdService::current().loadBanner(kPlacement, this); }

void Banner::ShowBannerAd() { engine::AdService::current().showBanner(kPlacement, this); }

void Banner::HideBannerAd() { engine::AdService::current().hideBanner(false); }

void Banner::onBannerLoaded() {
    engine::Log::info("Banner loaded");
    retry_.reset();
    ShowBannerAd();
}

void Banner::onBannerError(const std::string& message) {
    engine::Log::info("Banner Error: " + message);
    retry_.retry(*this, [this] { LoadBanner(); });
}
