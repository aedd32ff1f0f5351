// The withdrawal screen on the real engine, drawn offscreen, with a fresh in-memory
// store and the game's scene table. A test either binds a network list of its own
// (the form's checks need no peer) or runs the real service in this process on a
// loopback port with a SQLite file, and a stats loader that reads it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/GameSettings.h"
#include "game/backend/StatsLoader.h"
#include "game/backend/WithdrawManager.h"
#include "game/records/ChainDirectory.h"
#include "game/records/CipherKey.h"
#include "game/records/Coordinator.h"
#include "game/records/Crypto.h"
#include "game/records/WithdrawLedger.h"
#include "game/scenes/GameWiring.h"
#include "game/scenes/Scenes.h"
#include "game/ui/I18n.h"
#include "game/ui/InfoPopupUtil.h"
#include "platform/core/Engine.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/services/BrowserOpener.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/Prefs.h"
#include "platform/text/Culture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "server/HttpServer.h"
#include "server/Service.h"
#include "server/Storage.h"
#include "support/LoopbackHttpServer.h"
#include "support/NetworkList.h"
#include "support/OffscreenFixture.h"
#include "support/ServiceOnLoopback.h"

namespace withdrawtest {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kServiceKey = "WITHDRAW_TEST_SERVICE_KEY";
// 16 to 128 letters and digits.
constexpr const char* kWallet = "ltc1qwithdrawtestaddress42";

// The service of ./run play, in this process: SQLite in a folder of its own.
struct LoopbackService : testsupport::ServiceOnLoopback {
    explicit LoopbackService(server::ServiceOptions o = options(), const std::string& storeUrl = "")
        : ServiceOnLoopback(std::move(o), storeUrl) {}
    static server::ServiceOptions options() {
        server::ServiceOptions o;
        o.dynamicKey = kServiceKey;
        o.networkCacheMillis = 0;
        return o;
    }
    std::string url() const { return baseUrl(); }
    // The operator's command line, as the operator runs it, on the same store.
    int admin(const std::string& arguments) const {
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 " FZ_BINARY_DIR
                                    "/server/fizzmarrow-server admin --db sqlite://" +
                                    storePath() + " " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str());
    }
};

// The addresses the game asked a browser to open.
class RecordingBrowser : public engine::BrowserOpener {
  public:
    explicit RecordingBrowser(std::vector<std::string>& opened) : opened_(opened) {}
    void open(const std::string& url, Callback done) override {
        opened_.push_back(url);
        if (done) done(engine::OpenResult::kOpened, "");
    }

  private:
    std::vector<std::string>& opened_;
};

class WithdrawFixture : public testsupport::OffscreenFixture {
  public:
    void SetUp() override {
        engine::text::Culture::setCurrent("en_US");
        savedSettings_ = engine::Settings::global();
        engine::Settings::global().set(engine::setting::kProductName, "Fizzmarrow");
        engine::Settings::global().set(engine::setting::kVersion, "2.3.4");
        engine::Settings::global().set(game::setting::kBlockExplorer, "https://explorer.example");
        openEngine();
        http_ = std::make_unique<engine::HttpClient>(engine_.get(), engine::HttpClient::Options{5, 5});
        // The table lives for the process: load it from this asset folder, whatever an
        // earlier case of the same program left.
        I18n::reset();
        GameWiring::install();
        Scenes::registerAll(e());
        Coordinator::HOST = "http://127.0.0.1:1";  // nothing listens there
    }

    void TearDown() override {
        engine_->shutdown();
        http_.reset();
        closeEngine();
        networksBinding_.reset();
        Coordinator::HOST.clear();
        InfoPopupUtil::resetForTests();
        I18n::reset();
        engine::Settings::global() = savedSettings_;
        engine::text::Culture::setCurrent("");
    }

    // A network list of the test's own, the active network first.
    ChainAvalaible& network(const std::string& symbol, int decimals, const std::string& minWithdrawal) {
        ChainAvalaible c;
        c.symbol = symbol;
        c.unitName = symbol + " coin";
        c.decimals = decimals;
        c.minWithdrawal = engine::text::Decimal::parse(minWithdrawal);
        networks.chains.push_back(c);
        networksBinding_.emplace(&networks);
        if (!engine::Prefs::hasKey("SELECTED_CHAIN")) engine::Prefs::setString("SELECTED_CHAIN", symbol);
        return networks.chains.back();
    }

    // The real service, and the stats loader with its key and network list.
    LoopbackService& startService() {
        service_ = std::make_unique<LoopbackService>(serviceOptions, serviceStore);
        Coordinator::HOST = service_->url();
        engine::Prefs::setString("SELECTED_CHAIN", "LTC");
        e().createObject("StatsLoader").addComponent<StatsLoader>();
        EXPECT_TRUE(testsupport::stepUntil(e(), [] {
            return StatsLoader::instance && StatsLoader::instance->avaibleChains &&
                   StatsLoader::instance->dynamic_key == kServiceKey;
        }));
        return *service_;
    }

    // The balance as the game stores it: encrypted under the key in force.
    void setBalance(const std::string& symbol, const std::string& plain) {
        engine::Prefs::setString(symbol + "_AMOUNT", Crypto::encryptData(plain, CipherKey::inForce()));
    }
    std::string balance(const std::string& symbol) {
        return Crypto::decryptData(engine::Prefs::getString(symbol + "_AMOUNT"), CipherKey::inForce());
    }

    WithdrawManager& openScreen() { return openScene<WithdrawManager>("Withdraw"); }
    void fill(WithdrawManager& m, const std::string& mail, const std::string& amount,
              const std::string& wallet = kWallet) {
        m.email->setText(mail);
        m.amount->setText(amount);
        m.address->setText(wallet);
    }
    std::string lastMessage(const WithdrawManager& m) {
        return m.shownMessages().empty() ? std::string("<none>") : m.shownMessages().back();
    }
    // Steps until the request and the history load it led to are over.
    bool settle(WithdrawManager& m, double seconds = 10.0) {
        return testsupport::stepUntil(
                   e(), [&] { return !m.uploading() && http_->inFlight() == 0; }, seconds) &&
               (step(2), true);
    }

    static std::string tr(const std::string& key) { return I18n::Fields()[key]; }

    // The history rows shown now, in order.
    std::vector<engine::SceneObject*> rows() {
        std::vector<engine::SceneObject*> out;
        engine::SceneObject* list = e().find("Content");
        if (!list) return out;
        for (engine::SceneObject* c : list->children()) {
            if (c->name() != WithdrawManager::kListNotFound && !c->destroyPending()) out.push_back(c);
        }
        return out;
    }
    static std::string textOf(engine::SceneObject* row, const char* child) {
        engine::SceneObject* c = row ? row->findDescendant(child) : nullptr;
        auto* t = c ? c->getComponent<engine::Text>() : nullptr;
        return t ? t->text() : "<none>";
    }

    // What the next startService runs with: its options, and a store that outlives it
    // (a SQLite address) when a test stops and starts the service again.
    server::ServiceOptions serviceOptions = LoopbackService::options();
    std::string serviceStore;
    engine::MemoryPreferenceStore store;
    engine::Prefs::Binding storeBinding_{&store};
    testsupport::NetworkList networks;
    std::optional<ChainDirectory::Binding> networksBinding_;
    std::vector<std::string> opened;
    RecordingBrowser browser_{opened};
    engine::BrowserOpener::Binding browserBinding_{&browser_};

  protected:
    engine::Settings savedSettings_;
    std::unique_ptr<engine::HttpClient> http_;
    std::unique_ptr<LoopbackService> service_;
};

}  // namespace withdrawtest
