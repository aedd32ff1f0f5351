#include "game/backend/StatsLoader.h"

#include <charconv>
#include <cstdio>

#include "game/backend/BackendAddress.h"
#include "game/backend/MenuPanelCrypto.h"
#include "game/backend/Stats.h"
#include "game/backend/WinReporter.h"
#include "game/records/CipherKey.h"
#include "game/records/Coordinator.h"
#include "game/records/Crypto.h"
#include "game/records/EncryptedPrefs.h"
#include "game/records/GoldTable.h"
#include "game/records/InstallationSecret.h"
#include "game/records/PlayerPrefsControll.h"
#include "game/records/PrefKeys.h"
#include "game/records/WithheldRewards.h"
#include "platform/base/Error.h"
#include "platform/base/JsonValue.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Singleton.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonRecord.h"
#include "platform/store/Prefs.h"
#include "platform/text/Decimal.h"

using engine::Prefs;

namespace {

std::string productName() { return engine::Settings::global().get(engine::setting::kProductName); }

// "yyyy-MM-dd hh:mm:ss" with the hour on the 12-hour clock (01..12), no AM/PM mark.
std::string firstTimeText(const engine::LocalDateTime& t) {
    int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, hour12, t.minute,
                  t.second);
    return buffer;
}

// The text under key when the key exists: one lookup in the usual case. Only a
// value equal to the probe (or of another kind) needs the second look.
std::optional<std::string> storedText(const std::string& key) {
    static const std::string kProbe("\x01\x02 no such key \x03");
    std::string text = Prefs::getString(key, kProbe);
    if (text != kProbe) return text;
    if (!Prefs::hasKey(key)) return std::nullopt;
    return Prefs::getString(key);
}

std::optional<engine::JsonValue> parsedOrNothing(const std::string& text) {
    try {
        return engine::JsonValue::parse(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

StatsLoader::StatsLoader() : dynamic_key(CipherKey::fallback()) {}

void StatsLoader::awake() {
    if (!engine::claimSingleton(instance, *this)) return;
    if (Coordinator::HOST.empty()) Coordinator::loadSettings();
    keyBinding_.emplace(&dynamic_key);
    replacedKeysBinding_.emplace(&previous_keys);
    directoryBinding_.emplace(this);
    // Lives as long as the loader: tickets and reports outlast every scene.
    gameObject().addComponent<WinReporter>();
}

void StatsLoader::start() {
    if (instance != this) return;
    externalSet();
}

void StatsLoader::externalSet() {
    startRoutine(obtainStats());
    startRoutine(obtainChains());
}

void StatsLoader::update() {
    if (instance != this) return;
    ensureInstallationId(engine().wallClock().now().unixSeconds);
}

void StatsLoader::ensureInstallationId(std::int64_t unixSeconds) {
    if (Prefs::hasKey(PrefKeys::kTimestampId)) return;
    // The seconds alone collide when two installations start in the same second, and
    // the identifier is all the service knows a withdrawal history by.
    Prefs::setString(PrefKeys::kTimestampId,
                     std::to_string(unixSeconds) + engine::crypto::SecureRandom::digits(kInstallationIdRandomDigits));
}

void StatsLoader::onFocus(bool /*focused*/) {
    // Every focus change in every scene: the player comes back from the web page to
    // whatever screen was open.
    if (instance != this) return;
    MenuPanelCrypto::reconcileSoon();
    // A waiting win that found no connection when the key came is tried again.
    WithheldRewards::settle();
}

void StatsLoader::onDestroy() {
    if (instance != this) return;
    directoryBinding_.reset();
    replacedKeysBinding_.reset();
    keyBinding_.reset();
    engine::releaseSingleton(instance, *this);
}

engine::Routine StatsLoader::obtainStats() {
    engine::HttpResult r = co_await engine::HttpClient::current().get(BackendAddress::stats());
    if (r.transportFailed()) {
        engine::Log::warning("The stats could not be loaded: " + r.error);
        retryStats();
        co_return;
    }
    // A body of another shape (an HTML error page, a fraction in an integer member)
    // changes nothing and is asked for again. One fixed line: the body holds the key,
    // and no part of it or of the reader's error goes to the log.
    std::optional<Stats> reply;
    try {
        reply = engine::readJsonOrNull<Stats>(r.body);
    } catch (const std::exception&) {
        engine::Log::error("The stats reply could not be read; nothing changed");
        retryStats();
        co_return;
    }
    if (applyStats(reply)) {
        statsRetry_.reset();
        // Wins of this session that waited for the key are paid now, once.
        WithheldRewards::setKeyIn(true);
        WithheldRewards::settle();
    } else {
        retryStats();
    }
}

// Until the key arrives every win of the session would pay nothing and no web
// withdrawal could be reconciled: ask again, with the pauses the ads take.
void StatsLoader::retryStats() {
    statsRetry_.retry(*this, [this] { startRoutine(obtainStats()); });
}

void StatsLoader::retryChains() {
    chainsRetry_.retry(*this, [this] { startRoutine(obtainChains()); });
}

bool StatsLoader::applyStats(const std::optional<Stats>& reply) {
    try {
        if (!reply) throw engine::Error("the stats reply is null");
        base_reward = reply->base_reward;
        minimum_gwei = reply->minimum_gwei;
        // A reply without a key keeps the key in force: taking an absent key would
        // make every stored value unreadable.
        if (!reply->dynamic_key.empty()) dynamic_key = reply->dynamic_key;
        previous_keys = reply->previous_keys;
        if (!Prefs::hasKey(PrefKeys::kFirstTime)) {
            Prefs::setString(PrefKeys::kFirstTime,
                             Crypto::encryptData(firstTimeText(engine().wallClock().now()), dynamic_key));
        }
        if (Prefs::hasKey(PrefKeys::kLegacyGweiAmount)) moveLegacyBalance();
        if (!Prefs::hasKey(PrefKeys::kGold)) PlayerPrefsControll::SaveGold(GoldTable::kStartingGold);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("The stats reply could not be applied: ") + e.what());
        base_reward = 100;
        minimum_gwei = 1000;
        dynamic_key = CipherKey::fallback();
        statsHandled = true;
        return false;
    }
    statsHandled = true;
    return true;
}

void StatsLoader::moveLegacyBalance() {
    // The old text is added to what the ETH balance holds already (a player who has
    // earned on this version too), unit for unit. Whatever cannot be read stays where
    // it is, logged without its digits, so no amount is lost and the loads go on.
    const std::optional<engine::text::Decimal> moved =
        engine::text::Decimal::tryParseStored(Prefs::getString(PrefKeys::kLegacyGweiAmount));
    if (!moved) {
        engine::Log::warning("The balance of an earlier version (\"gwei_amount\") is not a number; it stays stored");
        return;
    }
    engine::text::Decimal total = *moved;
    try {
        total += Coordinator::getCryptoAmount("ETH");
    } catch (const std::exception& e) {
        engine::Log::warning(std::string("The balance of an earlier version (\"gwei_amount\") stays stored: ") +
                             e.what());
        return;
    }
    // Every digit either side carries; the next credit writes it with the network's
    // own number of decimals.
    EncryptedPrefs::write(PrefKeys::amount("ETH"), total.toString());
    Prefs::deleteKey(PrefKeys::kLegacyGweiAmount);
}

engine::Routine StatsLoader::obtainChains() {
    engine::HttpResult r = co_await engine::HttpClient::current().get(BackendAddress::chainsAvalaible());
    if (r.transportFailed()) {
        engine::Log::warning("The network list could not be loaded: " + r.error);
        retryChains();
        co_return;
    }
    // Read completely before anything is replaced: an unreadable reply leaves the
    // list as it was, and is asked for again.
    try {
        avaibleChains = engine::readJsonOrNull<std::vector<ChainAvalaible>>(r.body);
    } catch (const std::exception&) {
        retryChains();
        throw;
    }
    if (avaibleChains) {
        // An amount carries at most 28 decimals: a network of more could neither be
        // credited nor shown, and every win on it would pay nothing. It is left out,
        // once, and the others work.
        std::erase_if(*avaibleChains, [](const ChainAvalaible& c) {
            if (c.decimals <= engine::text::Decimal::kMaxScale) return false;
            engine::Log::warning("The network \"" + c.symbol + "\" is left out: its " + std::to_string(c.decimals) +
                                 " decimals are more than the 28 an amount can carry");
            return true;
        });
        chainsRetry_.reset();
        WithheldRewards::settle();
    } else {
        retryChains();
    }
}

const ChainAvalaible* StatsLoader::findBySymbolActiveChain(const std::string& symbol) {
    if (!avaibleChains) return nullptr;
    if (!Prefs::hasKey(PrefKeys::kSelectedChain)) {
        for (const ChainAvalaible& c : *avaibleChains) {
            if (c.symbol == "LTC") {
                Prefs::setString(PrefKeys::kSelectedChain, "LTC");
                return &c;
            }
        }
    }
    for (const ChainAvalaible& c : *avaibleChains) {
        if (c.symbol == symbol) return &c;
    }
    return nullptr;
}

engine::text::Decimal StatsLoader::obtainAmountOfCryptoByItsSymbol(const std::string& symbol) {
    return Coordinator::getCryptoAmount(symbol);
}

engine::Task<std::optional<std::string>> StatsLoader::getSubstractableWithdraws() {
    engine::HttpResult r = co_await engine::HttpClient::current().get(
        BackendAddress::substractableWithdraws(installationId(), productName()), InstallationSecret::header());
    if (r.transportFailed()) {
        engine::Log::error(r.error);
        co_return std::nullopt;
    }
    co_return std::move(r.body);
}

engine::Task<std::optional<int>> StatsLoader::acknowledgeWithdraws(const std::vector<std::string>& ids) {
    std::optional<int> acknowledged;
    for (std::size_t from = 0; from < ids.size(); from += kAcknowledgedAtOnce) {
        std::string joined;
        for (std::size_t i = from; i < ids.size() && i < from + kAcknowledgedAtOnce; ++i) {
            if (!joined.empty()) joined += ',';
            joined += ids[i];
        }
        const engine::HttpForm form{{"ids", std::move(joined)}};
        engine::HttpResult r = co_await engine::HttpClient::current().postForm(
            BackendAddress::acknowledgedWithdraws(installationId(), productName()), form, InstallationSecret::header());
        // Nothing is lost with a lost acknowledgement: the items come again, the
        // ledger says they are applied, and the next pass acknowledges them.
        if (r.transportFailed()) {
            engine::Log::warning("The hand-outs could not be acknowledged: " + r.error);
            co_return acknowledged;
        }
        if (r.status < 200 || r.status > 299) {
            engine::Log::warning("The hand-outs were not acknowledged (HTTP " + std::to_string(r.status) +
                                 "): " + r.body.substr(0, 200));
            co_return acknowledged;
        }
        const std::optional<engine::JsonValue> reply = parsedOrNothing(r.body);
        const engine::JsonValue* count = reply && reply->isObject() ? reply->member("acknowledged") : nullptr;
        int n = 0;
        if (count != nullptr && count->kind() == engine::JsonValue::Kind::kNumber) {
            const std::string& digits = count->text();
            std::from_chars(digits.data(), digits.data() + digits.size(), n);
        }
        acknowledged = acknowledged.value_or(0) + n;
    }
    co_return acknowledged;
}

engine::Task<std::optional<engine::HttpResult>> StatsLoader::createWithdrawFramework() {
    std::optional<engine::HttpForm> form = getFormMetadata("NON_LOGGED");
    if (!form) co_return std::nullopt;
    engine::HttpResult r = co_await engine::HttpClient::current().postForm(
        BackendAddress::createWithdrawFramework(installationId()), *form, InstallationSecret::header());
    if (r.transportFailed()) engine::Log::error(r.error);
    co_return std::move(r);
}

StatsLoader::PlayerPrefsData StatsLoader::playerPrefsSnapshot() {
    PlayerPrefsData d;
    d.UnityGraphicsQuality = Prefs::getInt(PrefKeys::kEngineGraphicsQuality);
    d.unity_player_session_count = Prefs::getString(PrefKeys::kEngineSessionCount);
    d.unity_player_sessionid = Prefs::getString(PrefKeys::kEngineSessionId);
    d.unity_cloud_userid = Prefs::getString(PrefKeys::kEngineCloudUserId);
    d.NrOfSessions = Prefs::getInt(PrefKeys::kNrOfSessions);
    // Both kept as other kinds (a text, a float) and read as integers: the framework's
    // record has always sent them so, as 0, and the service keeps what it is sent.
    d.TimeSinceOpen = Prefs::getInt(PrefKeys::kTimeSinceOpen);
    d.TimeSinceStart = Prefs::getInt(PrefKeys::kTimeSinceStart);
    d.FirstShow = Prefs::getInt(PrefKeys::kFirstShow);
    d.NrOfEvents = Prefs::getInt(PrefKeys::kNrOfEvents);
    d.DIFFICULTY = Prefs::getString(PrefKeys::kDifficulty);
    d.SHOWN_INTERSTITIAL = Prefs::getString(PrefKeys::kShownInterstitial);
    d.SHOWN_REWARDED = Prefs::getString(PrefKeys::kShownRewarded);
    d.VERSION = engine::Settings::global().get(engine::setting::kVersion);
    d.UNITY_VERSION = engine::Application::engineVersion();
    d.TIME_DISABLED = Prefs::getInt(PrefKeys::kTimeDisabled);
    auto present = [](const char* key) { return Prefs::hasKey(key) && !Prefs::getString(key).empty(); };
    d.boost10 = present(PrefKeys::kBoost10);
    d.boost20 = present(PrefKeys::kBoost20);
    d.boost50 = present(PrefKeys::kBoost50);
    // Every key below is a different preference key, so the members are appended
    // without the ordered object's search for an existing name (quadratic in the
    // four hundred members a player who has won everything brings).
    auto& dynamic = d.DynamicProperties.get_ref<nlohmann::ordered_json::object_t&>();
    auto copy = [&](const std::string& key) {
        std::optional<std::string> text = storedText(key);
        if (!text) return false;
        dynamic.emplace_back(key, std::move(*text));
        return true;
    };
    // Levels 1 to 100 here, 1 to 20 in a withdrawal's snapshot: each record has always
    // carried its own range, and the service reads each as it comes.
    for (int n = 1; n <= 100; ++n) {
        if (!copy(PrefKeys::levelDone(n))) continue;
        for (const char* suffix : {PrefKeys::kEasySuffix, PrefKeys::kMediumSuffix, PrefKeys::kHardSuffix}) {
            copy(PrefKeys::levelDoneOn(n, suffix));
        }
    }
    if (avaibleChains) {
        for (const ChainAvalaible& c : *avaibleChains) copy(PrefKeys::amount(c.symbol));
    }
    return d;
}

std::optional<engine::HttpForm> StatsLoader::getFormMetadata(const std::string& subUser) {
    const ChainAvalaible* chain = findBySymbolActiveChain(Prefs::getString(PrefKeys::kSelectedChain));
    if (!chain) return std::nullopt;
    engine::HttpForm form{{"sub", subUser},
                          {"game", productName()},
                          {"transactionHash", ""},
                          {"network", chain->symbol},
                          {"unityId", installationId()}};
    // The level and balance members move into place rather than being copied: with
    // every level won they are most of the snapshot.
    PlayerPrefsData data = playerPrefsSnapshot();
    nlohmann::ordered_json dynamic = std::move(data.DynamicProperties);
    data.DynamicProperties = nlohmann::ordered_json::object();
    nlohmann::ordered_json json = engine::json::write(data);
    json["DynamicProperties"] = std::move(dynamic);
    std::string snapshot = json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    engine::Log::info(snapshot);
    form.emplace_back("playerPrefsOnRequest", std::move(snapshot));
    return form;
}

std::string StatsLoader::installationId() { return Prefs::getString(PrefKeys::kTimestampId); }

std::string StatsLoader::webWithdrawalPage(const std::string& frameworkId) {
    return BackendAddress::webWithdrawalPage(frameworkId, productName(), installationId());
}
