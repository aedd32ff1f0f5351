/*
 * Takes one rewarded ad from the button press to the payment. Press() sets waiting_ and asks for a
 * load; from there the service's callbacks carry the request on, a load to the show and a finished
 * show to the count and the gold. While waiting_ is set further presses are ignored, so a path
 * that ends the request has to clear it, as noAd() and onAdShowComplete() do. The wait between
 * payments is worked out from the stored time whenever it is needed; no timer runs.
 */
#include "game/ui/FreeGoldAd.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>

#include "game/GameSettings.h"
#include "game/records/GoldTable.h"
#include "game/records/PlayerPrefsControll.h"
#include "game/records/PrefKeys.h"
#include "game/ui/I18n.h"
#include "game/ui/InfoPopupUtil.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/store/Prefs.h"

using engine::Log;
using engine::Prefs;

namespace {

// A stored count or time in plain digits; false when the text is not one.
bool readWhole(const std::string& text, std::int64_t& value) {
    // The whole text must be digits: "12x" stops before the end and fails, as do an empty text and
    // a number too large for 64 bits. After a failure value may still have changed, so callers
    // must not use it.
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && at == end && value >= 0;
}

}  // namespace

int FreeGoldAd::secondsUntilNext(std::int64_t now) {
    std::int64_t last = 0;
    if (!readWhole(Prefs::getString(PrefKeys::kFreeGoldAt), last)) return 0;
    // A clock set back never makes the wait longer than one whole wait.
    const std::int64_t left = last + GoldTable::kFreeGoldEverySeconds - now;
    // A payment longer ago than the wait gives a negative number, which becomes 0: free to pay.
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, GoldTable::kFreeGoldEverySeconds));
}

void FreeGoldAd::countShownRewarded() {
    std::int64_t count = 0;
    const std::string stored = Prefs::getString(PrefKeys::kShownRewarded);
    // No stored count means 0, so the first watched ad stores "1".
    if (!stored.empty() && !readWhole(stored, count)) {
        Log::error("The stored count \"" + std::string(PrefKeys::kShownRewarded) + "\" is not a count: left as it is");
        return;
    }
    if (count < std::numeric_limits<int>::max()) ++count;
    Prefs::setString(PrefKeys::kShownRewarded, std::to_string(count));
}

void FreeGoldAd::Press() {
    if (waiting_) return;
    const int left = secondsUntilNext(engine().wallClock().now().unixSeconds);
    // 60 seconds left show as (60 + 59) / 60 = 1 minute, 61 seconds as 2.
    if (left > 0) {
        // Whole minutes, rounded up: "in 0 min" would be no wait at all.
        InfoPopupUtil::ShowInformation(I18n::withValue("free_gold_wait", std::to_string((left + 59) / 60)));
        return;
    }
    // Set before the service is called, so that a callback arriving during the calls below already
    // finds the request open.
    waiting_ = true;
    Log::info("gold for you");
    engine::AdService& ads = engine::AdService::current();
    if (!ads.isInitialized()) ads.initialize(engine::Settings::global().get(game::setting::kAdGameId), false, this);
    ads.load(kPlacement, this);
}

void FreeGoldAd::noAd(const std::string& why) {
    Log::info("No free-gold ad: " + why);
    // Cleared before the text is looked up: a missing key throws there, and the button must work
    // again all the same.
    waiting_ = false;
    InfoPopupUtil::ShowWarning(I18n::Fields()["free_gold_no_ad"]);
}

void FreeGoldAd::onInitializationFailed(engine::AdInitializationError error, const std::string& message) {
    noAd(std::string(engine::nameOf(error)) + " - " + message);
}

void FreeGoldAd::onAdLoaded(const std::string& placementId) {
    // A load may finish after noAd() has ended the request; that ad must not open unasked.
    if (!waiting_ || placementId != kPlacement) return;
    engine::AdService::current().show(kPlacement, this);
}

void FreeGoldAd::onAdFailedToLoad(const std::string& placementId, engine::AdLoadError error,
                                  const std::string& message) {
    if (placementId != kPlacement) return;
    noAd(std::string(engine::nameOf(error)) + " - " + message);
}

void FreeGoldAd::onAdShowFailure(const std::string& placementId, engine::AdShowError error,
                                 const std::string& message) {
    if (placementId != kPlacement) return;
    noAd(std::string(engine::nameOf(error)) + " - " + message);
}

void FreeGoldAd::onAdShowComplete(const std::string& placementId, engine::AdShowCompletionState state) {
    if (placementId != kPlacement) return;
    waiting_ = false;
    // Only an ad watched to its end pays; leaving it early pays nothing.
    if (state != engine::AdShowCompletionState::kCompleted) return;
    countShownRewarded();
    const std::int64_t now = engine().wallClock().now().unixSeconds;
    // Checked again because the clock or the stored time may have changed since the press. The ad
    // stays counted even when it pays nothing.
    if (secondsUntilNext(now) > 0) return;
    try {
        // The gold comes before the time: if AddGold() throws, no new wait has been stored and the
        // player can press again.
        const int gold = PlayerPrefsControll::AddGold(GoldTable::kFreeGold);
        Prefs::setString(PrefKeys::kFreeGoldAt, std::to_string(now));
        Prefs::save();
        Log::info("Free gold: +" + std::to_string(GoldTable::kFreeGold) + " (" + std::to_string(gold) + ")");
        InfoPopupUtil::ShowInformation(I18n::withValue("free_gold_paid", std::to_string(GoldTable::kFreeGold)));
    } catch (const std::exception& ex) {
        Log::error(std::string("Free gold not paid: the stored gold cannot be read (") + ex.what() + ")");
    }
}
