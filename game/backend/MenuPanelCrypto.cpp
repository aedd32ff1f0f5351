#include "game/backend/MenuPanelCrypto.h"

#include <set>

#include "game/backend/MenuPanelCryptoGameData.h"
#include "game/backend/StatsLoader.h"
#include "game/records/PendingWithdraws.h"
#include "game/records/WithdrawLedger.h"
#include "game/state/SceneIds.h"
#include "game/ui/I18n.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/JsonRecord.h"
#include "platform/services/BrowserOpener.h"

namespace {

// A pass asks the backend for what it hands out only once; it may only do so when
// what arrives can be read and written: the network list and the key are in.
bool readyToReconcile() {
    StatsLoader* loader = StatsLoader::instance;
    return loader != nullptr && loader->statsHandled && loader->hasChains();
}

}  // namespace

void MenuPanelCrypto::onWithdrawClickWrapper() { startRoutine(onWithdrawClick()); }

engine::Routine MenuPanelCrypto::onWithdrawClick() {
    StatsLoader* loader = StatsLoader::instance;
    if (loader == nullptr) {
        tell("web_withdraw_no_network");
        co_return;
    }
    // The request carries the installation secret, stored under the service's key;
    // without a network list there is nothing to ask for, and the player hears so.
    if (loader->hasChains()) co_await engine::Wait::until(StatsLoader::keyArrived);
    std::optional<engine::HttpResult> reply = co_await loader->createWithdrawFramework();
    if (!reply) {
        tell("web_withdraw_no_network");
        co_return;
    }
    if (reply->transportFailed()) {
        tell("web_withdraw_no_connection");
        co_return;
    }
    if (reply->status < 200 || reply->status > 299) {
        tell("web_withdraw_refused", std::to_string(reply->status));
        co_return;
    }
    MenuPanelCryptoGameData framework;
    try {
        std::optional<MenuPanelCryptoGameData> read = engine::readJsonOrNull<MenuPanelCryptoGameData>(reply->body);
        if (read) framework = std::move(*read);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("the withdraw framework reply could not be read: ") + e.what());
    }
    // A page for an empty id would show the player a withdrawal that does not exist.
    if (framework._id.empty()) {
        tell("web_withdraw_refused", std::to_string(reply->status));
        co_return;
    }
    const std::string page = StatsLoader::webWithdrawalPage(framework._id);
    engine::BrowserOpener* browser = engine::BrowserOpener::currentOrNull();
    if (browser == nullptr) {
        tell("browser_failed", page);
        co_return;
    }
    // The panel may be gone by the time the opener reports.
    engine::ObjectHandle self = gameObject().handle();
    browser->open(page, [self, page](engine::OpenResult result, const std::string& detail) {
        if (result == engine::OpenResult::kOpened) return;
        engine::Log::warning("the web withdrawal page did not open: " + detail);
        if (engine::SceneObject* o = self.get()) {
            if (auto* panel = o->getComponent<MenuPanelCrypto>()) panel->tell("browser_failed", page);
        }
    });
}

void MenuPanelCrypto::onClickOptions() { engine().loadScene(SceneIds::kOptions.index); }

void MenuPanelCrypto::goMenu() { engine().loadScene(SceneIds::kMap.index); }

void MenuPanelCrypto::goWithdraw() { engine().loadScene(withdrawScene); }

void MenuPanelCrypto::update() {
    if (engine().input().backDown()) {
        engine().input().takeBack();
        goMenu();
    }
}

void MenuPanelCrypto::start() { reconcileSoon(); }

void MenuPanelCrypto::onFocus(bool /*focused*/) { startRoutine(CheckClosedFrameworks()); }

engine::Routine MenuPanelCrypto::CheckClosedFrameworks() {
    reconcileSoon();
    co_return;
}

void MenuPanelCrypto::reconcileSoon() {
    StatsLoader* loader = StatsLoader::instance;
    // One waiting ask reads whatever is handed out when it runs: a second would only
    // ask the backend twice for the same.
    if (loader == nullptr || passAwaited_) return;
    loader->engine().startRoutine(loader->gameObject(), reconcileWhenReady(*loader));
}

engine::Routine MenuPanelCrypto::reconcileWhenReady(StatsLoader& loader) {
    struct Awaited {
        Awaited() { passAwaited_ = true; }
        ~Awaited() { passAwaited_ = false; }
    } awaited;
    co_await engine::Wait::until(readyToReconcile);
    if (passRunning_) {
        // The pass under way asks once more when it is done.
        passWanted_ = true;
        co_return;
    }
    loader.engine().startRoutine(loader.gameObject(), reconcile(loader));
}

engine::Routine MenuPanelCrypto::reconcile(StatsLoader& loader) {
    // Reset however the pass ends: finished, failed, or destroyed with the loader.
    struct Running {
        Running() { passRunning_ = true; }
        ~Running() { passRunning_ = false; }
    } running;
    do {
        passWanted_ = false;
        // Both must be readable before anything is asked for: what the backend hands
        // out now it never hands out again.
        WithdrawLedger::all();
        PendingWithdraws::all();
        std::optional<std::string> reply = co_await loader.getSubstractableWithdraws();
        PendingWithdraws::Outcome outcome;
        std::vector<Withdraw> fresh;
        if (reply) fresh = PendingWithdraws::readReply(*reply, &outcome.refused);
        // Without a reply, what is still waiting may be applicable now all the same.
        PendingWithdraws::Outcome settled = PendingWithdraws::settle(fresh);
        engine::Log::info("Web withdrawals: " + std::to_string(settled.applied) + " applied, " +
                          std::to_string(settled.already) + " already applied, " + std::to_string(settled.waiting) +
                          " waiting, " + std::to_string(outcome.refused) + " refused");
        // The service keeps handing out what it has not heard back about; what this
        // device has applied (now or before) is acknowledged, after the flush above.
        const std::vector<std::string> applied = WithdrawLedger::all();
        const std::set<std::string> ledger(applied.begin(), applied.end());
        std::vector<std::string> done;
        for (const Withdraw& w : fresh) {
            if (ledger.contains(w._id)) done.push_back(w._id);
        }
        if (!done.empty()) {
            std::optional<int> acknowledged = co_await loader.acknowledgeWithdraws(done);
            if (acknowledged) engine::Log::info("Hand-outs acknowledged: " + std::to_string(*acknowledged));
        }
    } while (passWanted_);
}

void MenuPanelCrypto::tell(const std::string& key, const std::string& detail) {
    const auto& fields = I18n::Fields();
    std::string message = fields.contains(key) ? fields[key] : key;
    if (!detail.empty()) message += detail;
    engine::Log::info("Crypto panel: " + message);
    if (showMessage) showMessage(message);
}
