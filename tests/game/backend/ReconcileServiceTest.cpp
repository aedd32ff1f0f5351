// The crypto panel's reconciliation against the real service on loopback (SQLite):
// the service hands out each movement of the installation until the game acknowledges
// it, so an in-game withdrawal the device has applied is acknowledged and handed out
// no more, and the refund of one the operator denies goes back onto the balance once.
#include <functional>

#include "WithdrawFixture.h"
#include "game/backend/MenuPanelCrypto.h"
#include "platform/core/Log.h"

namespace withdrawtest {
namespace {

class ReconcileServiceTest : public WithdrawFixture {
  protected:
    // The summary of the reconciliation pass that start begins (a focus change, unless
    // told otherwise).
    std::string reconcile(const std::function<void()>& start = {}) {
        engine::Log::clear();
        if (start) {
            start();
        } else {
            panel_->onFocus(false);
        }
        step(2);
        EXPECT_TRUE(
            testsupport::stepUntil(e(), [&] { return http_->inFlight() == 0 && !MenuPanelCrypto::reconciling(); }));
        step(2);
        std::string summary;
        for (const std::string& line : engine::Log::lines()) {
            if (line.rfind("Web withdrawals: ", 0) == 0) summary = line;
            if (line.rfind("Hand-outs acknowledged: ", 0) == 0) summary += " / " + line;
        }
        return summary;
    }
    // The service's ledger balance of LTC, as its exact decimal text ("<none>" without an account).
    std::string ledgerBalance() {
        for (const auto& a : service_->storage().ledgerAccounts(StatsLoader::installationId())) {
            if (a.network == "LTC") return a.balance;
        }
        return "<none>";
    }

    MenuPanelCrypto* panel_ = nullptr;
};

TEST_F(ReconcileServiceTest, WhatTheDeviceAppliedIsAcknowledgedAndARefundComesBackOnce) {
    startService();
    setBalance("LTC", "0.01000000");
    ASSERT_EQ(service_->admin("credit " + StatsLoader::installationId() + " LTC 0.01 earned"), 0);
    WithdrawManager& m = openScreen();
    fill(m, "ana@example.com", "0.002");
    m.withdraw();
    ASSERT_TRUE(settle(m));
    ASSERT_EQ(balance("LTC"), "0.00800000");
    const auto requests = service_->storage().history(StatsLoader::installationId(), "Fizzmarrow", 10);
    ASSERT_EQ(requests.size(), 1u);
    // The panel reconciles as it opens: the withdrawal the screen took off is handed
    // out, found applied, and acknowledged.
    EXPECT_EQ(reconcile([&] { panel_ = &e().createObject("CryptoPanel").addComponent<MenuPanelCrypto>(); }),
              "Web withdrawals: 0 applied, 1 already applied, 0 waiting, 0 refused / Hand-outs acknowledged: 1");
    EXPECT_EQ(reconcile(), "Web withdrawals: 0 applied, 0 already applied, 0 waiting, 0 refused");
    EXPECT_EQ(balance("LTC"), "0.00800000");

    ASSERT_EQ(service_->admin("deny " + requests[0].id + " the address is not a Litecoin address"), 0);
    EXPECT_EQ(reconcile(),
              "Web withdrawals: 1 applied, 0 already applied, 0 waiting, 0 refused / Hand-outs acknowledged: 1");
    EXPECT_EQ(balance("LTC"), "0.01000000");
    EXPECT_EQ(reconcile(), "Web withdrawals: 0 applied, 0 already applied, 0 waiting, 0 refused");
    EXPECT_EQ(balance("LTC"), "0.01000000");
    // The device and the service agree on what is left.
    EXPECT_EQ(engine::text::Decimal::parse(ledgerBalance()), engine::text::Decimal::parse("0.01")) << ledgerBalance();
}

}  // namespace
}  // namespace withdrawtest
