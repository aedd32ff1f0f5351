// The game's side of the backend's global data: a singleton that survives scene
// changes, loads the stats (the cipher key in force among them) and the network list
// when it starts, tells which network is active, reads stored balances and runs the
// two requests of the web-withdrawal flow for the crypto menu panel.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/records/ChainAvalaible.h"
#include "game/records/ChainDirectory.h"
#include "game/records/CipherKey.h"
#include "game/ui/RetryDelay.h"
#include "platform/base/Uri.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/net/HttpResult.h"
#include "platform/text/Decimal.h"

class StatsLoader : public engine::Component, public ChainDirectory {
  public:
    static inline StatsLoader* instance = nullptr;

    std::int32_t base_reward = 100;
    std::int32_t minimum_gwei = 0;
    // The key in force for every encrypted preference value. A secret: never logged.
    std::string dynamic_key;
    // The keys the service's rotations replaced, newest first: still read, never written.
    std::vector<std::string> previous_keys;
    // The network list in the order of the backend's reply; absent until one arrives.
    std::optional<std::vector<ChainAvalaible>> avaibleChains;
    // A stats reply has been handled, so dynamic_key is the key the backend means
    // (or, after a reply that could not be applied, the fallback on purpose).
    bool statsHandled = false;

    // The form snapshot sent with a withdraw framework: preference values, the
    // encrypted ones as stored (cipher text).
    struct PlayerPrefsData {
        std::int32_t UnityGraphicsQuality = 0;
        std::string unity_player_session_count;
        std::string unity_player_sessionid;
        std::string unity_cloud_userid;
        std::int32_t NrOfSessions = 0;
        std::int32_t TimeSinceOpen = 0;
        std::int32_t TimeSinceStart = 0;
        std::int32_t FirstShow = 0;
        std::int32_t NrOfEvents = 0;
        std::string DIFFICULTY;
        std::string SHOWN_INTERSTITIAL;
        std::string SHOWN_REWARDED;
        std::string VERSION;
        std::string UNITY_VERSION;
        std::int32_t TIME_DISABLED = 0;
        bool boost10 = false;
        bool boost20 = false;
        bool boost50 = false;
        nlohmann::ordered_json DynamicProperties = nlohmann::ordered_json::object();

        template <typename F>
        void jsonFields(F&& field) {
            field("UnityGraphicsQuality", UnityGraphicsQuality);
            field("unity_player_session_count", unity_player_session_count);
            field("unity_player_sessionid", unity_player_sessionid);
            field("unity_cloud_userid", unity_cloud_userid);
            field("NrOfSessions", NrOfSessions);
            field("TimeSinceOpen", TimeSinceOpen);
            field("TimeSinceStart", TimeSinceStart);
            field("FirstShow", FirstShow);
            field("NrOfEvents", NrOfEvents);
            field("DIFFICULTY", DIFFICULTY);
            field("SHOWN_INTERSTITIAL", SHOWN_INTERSTITIAL);
            field("SHOWN_REWARDED", SHOWN_REWARDED);
            field("VERSION", VERSION);
            field("UNITY_VERSION", UNITY_VERSION);
            field("TIME_DISABLED", TIME_DISABLED);
            field("boost10", boost10);
            field("boost20", boost20);
            field("boost50", boost50);
            field("DynamicProperties", DynamicProperties);
        }
    };

    StatsLoader();

    void awake() override;
    void start() override;
    void update() override;
    void onFocus(bool focused) override;
    void onDestroy() override;

    // Loads the stats and the network list again, side by side.
    void externalSet();
    engine::Routine obtainStats();
    engine::Routine obtainChains();

    // The record of symbol; on the first lookup without "SELECTED_CHAIN" the "LTC"
    // record, which it then selects. nullptr while there is no list or no such record.
    const ChainAvalaible* findBySymbolActiveChain(const std::string& symbol) override;
    bool hasChains() const override { return avaibleChains && !avaibleChains->empty(); }
    const std::vector<ChainAvalaible>* list() const override { return avaibleChains ? &*avaibleChains : nullptr; }

    // The stored balance of the network; 0 when none is stored. Throws engine::Error
    // when it cannot be decrypted or parsed.
    engine::text::Decimal obtainAmountOfCryptoByItsSymbol(const std::string& symbol);

    // The reply text, or nothing after a transport failure (logged as "ERROR ...").
    // Both requests carry the installation secret.
    engine::Task<std::optional<std::string>> getSubstractableWithdraws();
    // Tells the service that this device has applied the hand-outs of the
    // substractable list with these _ids (in requests of at most
    // kAcknowledgedAtOnce). How many the service counted; nothing when a request
    // failed or was refused (logged).
    engine::Task<std::optional<int>> acknowledgeWithdraws(const std::vector<std::string>& ids);
    static constexpr std::size_t kAcknowledgedAtOnce = 200;
    // The reply with its status, or the transport failure (logged as "ERROR ...");
    // nothing when there is no active network (then nothing is sent). The status
    // is kept because only a 2xx reply names a framework that exists.
    engine::Task<std::optional<engine::HttpResult>> createWithdrawFramework();

    // The framework form; nothing without an active network.
    std::optional<engine::HttpForm> getFormMetadata(const std::string& subUser);
    PlayerPrefsData playerPrefsSnapshot();

    // The stats reply has been handled (or there is no loader): what needs the
    // installation secret waits for this, since the secret is stored under that key.
    static bool keyArrived() { return instance == nullptr || instance->statsHandled; }
    // The installation identifier under "TIMESTAMP_ID" ("" before it is created).
    static std::string installationId();
    // Creates the identifier when there is none: the Unix seconds followed by 6 digits
    // from the secure random source (16 digits today; the service takes up to 20). An
    // existing identifier, of 10 digits from earlier builds, is never changed. The
    // stats loader's frame step and the withdrawal screen both call it.
    static void ensureInstallationId(std::int64_t unixSeconds);
    static constexpr std::size_t kInstallationIdRandomDigits = 6;
    // The web withdrawal page of a framework, its _id escaped.
    static std::string webWithdrawalPage(const std::string& frameworkId);

  private:
    // False when the reply could not be applied (the fallback key stays in force).
    bool applyStats(const std::optional<struct Stats>& reply);
    void retryStats();
    void retryChains();
    void moveLegacyBalance();

    // Bound while this is the singleton.
    std::optional<CipherKey::Binding> keyBinding_;
    std::optional<ReplacedCipherKeys::Binding> replacedKeysBinding_;
    std::optional<ChainDirectory::Binding> directoryBinding_;
    RetryDelay statsRetry_;
    RetryDelay chainsRetry_;
};
