/*
 * Runs a cycle of load, show and load again through the ad service, with this object as the
 * listener for each step. A failed load goes to the retry delay, while a failed or finished show
 * asks for the next ad directly. A finished show also raises the stored count first. ShowAd does
 * not load anything itself, so it relies on an earlier LoadAd.
 */
#include "game/ui/AdControllerInterstitial.h"

#include <charconv>
#include <exception>
#include <limits>

#include "game/GameSettings.h"
#include "game/records/EncryptedPrefs.h"
#include "game/records/PrefKeys.h"
#include "platform/base/Error.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/store/Prefs.h"

using engine::Log;

void AdControllerInterstitial::start() {
    if (!initializeCalled_) initialize();
}

void AdControllerInterstitial::InitializeAds() {
    // Set here rather than in initialize, so that a direct call from outside also keeps start from
    // initializing a second time.
    initializeCalled_ = true;
    // Always production mode: the house service has nothing to test against.
    engine::AdService::current().initialize(engine::Settings::global().get(game::setting::kAdGameId), false, this);
}

void AdControllerInterstitial::LoadAd() {
    Log::info("Loading Ad: " + adUnitId);
    engine::AdService::current().load(adUnitId, this);
}

void AdControllerInterstitial::ShowAd() {
    Log::info("Showing Ad: " + adUnitId);
    engine::AdService::current().show(adUnitId, this);
}

void AdControllerInterstitial::initialize() {
    InitializeAds();
    // Requested without waiting for onInitializationComplete, which only logs; a load that fails
    // is picked up by onAdFailedToLoad.
    LoadAd();
}

void AdControllerInterstitial::onInitializationComplete() { Log::info("Ad service initialization complete."); }

void AdControllerInterstitial::onInitializationFailed(engine::AdInitializationError error, const std::string& message) {
    Log::info("Ad service initialization failed: " + std::string(engine::nameOf(error)) + " - " + message);
}

void AdControllerInterstitial::onAdLoaded(const std::string& placementId) {
    Log::info("Ad Loaded: " + placementId);
    // A success ends the run of failures, so the next failed load starts again from the shortest
    // wait.
    retry_.reset();
}

void AdControllerInterstitial::onAdFailedToLoad(const std::string& placementId, engine::AdLoadError error,
                                                const std::string& message) {
    Log::info("Error loading Ad Unit: " + placementId + " - " + std::string(engine::nameOf(error)) + " - " + message);
    retry_.retry(*this, [this] { LoadAd(); });
}

void AdControllerInterstitial::onAdShowFailure(const std::string& placementId, engine::AdShowError error,
                                               const std::string& message) {
    Log::info("Error showing Ad Unit " + placementId + ": " + std::string(engine::nameOf(error)) + " - " + message);
    LoadAd();
}

void AdControllerInterstitial::onAdShowStart(const std::string& /*placementId*/) { Log::info("onAdShowStart"); }

void AdControllerInterstitial::onAdShowClick(const std::string& /*placementId*/) { Log::info("onAdShowClick"); }

void AdControllerInterstitial::onAdShowComplete(const std::string& /*placementId*/,
                                                engine::AdShowCompletionState /*state*/) {
    // Skipped, completed or undetermined: the card was on screen, so it counts.
    Log::info("onAdShowComplete");
    // A count that cannot be read or written is only logged, because an exception leaving this
    // callback would skip the LoadAd below and break the cycle.
    try {
        countShownInterstitial();
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
    LoadAd();
}

void AdControllerInterstitial::countShownInterstitial() {
    const char* key = PrefKeys::kShownInterstitial;
    int count = 1;
    if (engine::Prefs::hasKey(key)) {
        // An unreadable count stays as it is, for whoever can read it, rather than
        // being replaced by a wrong one.
        int stored = 0;
        EncryptedPrefs::read(key, [&](const std::string& plain) {
            const char* end = plain.data() + plain.size();
            auto [at, ec] = std::from_chars(plain.data(), end, stored);
            // The whole text must be a non-negative int: "12" passes, while "12x" stops before the
            // end, "-3" is negative and an empty text has no digits. Throwing keeps the write
            // below from being reached.
            if (ec != std::errc() || at != end || stored < 0) {
                throw engine::Error("stored value \"" + std::string(key) + "\" is not a count");
            }
        });
        // With no stored key the count stays 1 for this first show; a stored 7 becomes 8, and the
        // largest int stays put because adding one would overflow.
        count = stored < std::numeric_limits<int>::max() ? stored + 1 : stored;
    }
    EncryptedPrefs::write(key, std::to_string(count));
}
