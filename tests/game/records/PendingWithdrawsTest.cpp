// Web withdrawals come off their balances exactly once and none is lost: the ledger
// of applied _ids, the list of those still waiting, refunds of denied withdrawals.
#include "RecordsFixture.h"
#include "game/records/Coordinator.h"
#include "game/records/Crypto.h"
#include "game/records/PendingWithdraws.h"
#include "game/records/PrefKeys.h"
#include "game/records/WithdrawLedger.h"
#include "platform/base/Error.h"

using engine::Prefs;
using engine::text::Decimal;

namespace {

// Tests start with LTC as the one listed chain, at 8 decimals, and as the selected one. Balances
// go in and come back as text, so the expected strings carry all the decimals of the chain: "2"
// comes back as "2.00000000".
class Reconciliation : public RecordsFixture {
  protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        directory.chains = {chain("LTC", 8, 100.0f)};
        Prefs::setString("SELECTED_CHAIN", "LTC");
    }
    void setBalance(const std::string& symbol, const char* amount) {
        Coordinator::setCryptoAmount(symbol, Decimal::parse(amount));
    }
    std::string balance(const std::string& symbol) { return Coordinator::getCryptoAmount(symbol).toString(); }
    static std::vector<Withdraw> reply(const std::string& text) { return PendingWithdraws::readReply(text); }
};

TEST_F(Reconciliation, EachElementComesOffItsBalanceNeverBelowZeroAndARefundGoesBack) {
    struct Case {
        const char* before;
        const char* replyText;
        const char* after;
    } cases[] = {
        {"2", R"([{"_id":"a","weiRequested":0.5,"network":"LTC"}])", "1.50000000"},
        {"0.2", R"([{"_id":"a","weiRequested":0.5,"network":"LTC"}])", "0.00000000"},
        {"2", "[]", "2.00000000"},
        // A denied withdrawal handed back: a negative amount under an _id of its own.
        {"0.2", R"([{"_id":"r","weiRequested":-0.5,"network":"LTC"}])", "0.70000000"},
        {"1", R"([{"_id":"a","weiRequested":0.25,"network":"LTC"},{"_id":"b","weiRequested":0.25,"network":"LTC"}])",
         "0.50000000"},
    };
    for (const Case& c : cases) {
        // The cases reuse the _id "a", so the wipe has to clear the ledger of applied ids as well.
        // Otherwise the second case would count as already applied and stay at 0.20000000. The
        // wipe also drops SELECTED_CHAIN, which is why it is set again.
        store.deleteAll();
        Prefs::setString("SELECTED_CHAIN", "LTC");
        setBalance("LTC", c.before);
        PendingWithdraws::settle(reply(c.replyText));
        EXPECT_EQ(balance("LTC"), c.after) << c.before << " " << c.replyText;
        // This holds for the second case too: 0.5 taken from 0.2 stops at zero, and the 0.3 that
        // was not covered is not kept waiting.
        EXPECT_TRUE(PendingWithdraws::all().empty());
    }
}

TEST_F(Reconciliation, TheSameIdInTwoRepliesComesOffOnce) {
    setBalance("LTC", "2");
    const std::string text = R"([{"_id":"r1","weiRequested":0.5,"network":"LTC"},)"
                             R"({"_id":"d1","weiRequested":-0.25,"network":"LTC"}])";
    PendingWithdraws::Outcome first = PendingWithdraws::settle(reply(text));
    PendingWithdraws::Outcome second = PendingWithdraws::settle(reply(text));
    // 2 - 0.5 + 0.25 = 1.75. If the second pass had counted as well, the balance would be
    // 1.50000000.
    EXPECT_EQ(balance("LTC"), "1.75000000");
    EXPECT_EQ(first.applied, 2);
    EXPECT_EQ(second.applied, 0);
    EXPECT_EQ(second.already, 2);
    // Refunds are recorded like withdrawals, in the order they were applied, so a repeated refund
    // is not paid twice.
    EXPECT_EQ(WithdrawLedger::all(), (std::vector<std::string>{"r1", "d1"}));
}

TEST_F(Reconciliation, AnElementThatCannotBeAppliedWaitsAndTheOthersGoOn) {
    setBalance("LTC", "2");
    // ETH is not listed yet; the element after it is applied at once.
    const std::string text = R"([{"_id":"e1","weiRequested":0.001,"network":"ETH"},)"
                             R"({"_id":"l1","weiRequested":0.5,"network":"LTC"}])";
    PendingWithdraws::Outcome first = PendingWithdraws::settle(reply(text));
    EXPECT_EQ(first.applied, 1);
    EXPECT_EQ(first.waiting, 1);
    EXPECT_EQ(balance("LTC"), "1.50000000");
    ASSERT_EQ(PendingWithdraws::all().size(), 1u);
    EXPECT_EQ(PendingWithdraws::all()[0]._id, "e1");
    // The waiting amount keeps the digits it arrived with; it is not padded to a chain's decimals
    // as a balance is.
    EXPECT_EQ(PendingWithdraws::all()[0].weiRequested.toString(), "0.001");

    // The list arrives with ETH, but its balance cannot be read under any key.
    directory.chains.push_back(chain("ETH", 9, 1000.0f));
    Prefs::setString("ETH_AMOUNT", "not a cipher text");
    // An empty batch still retries what is waiting. The chain is listed now, so the unreadable
    // balance is what holds e1 back. That counts as waiting and is logged instead of being thrown.
    EXPECT_EQ(PendingWithdraws::settle({}).waiting, 1);
    EXPECT_TRUE(engine::Log::contains("e1 waits for a later pass"));

    // Replacing the unreadable balance lets the next pass through: 0.01 - 0.001 = 0.009, written
    // with ETH's 9 decimals.
    setBalance("ETH", "0.01");
    PendingWithdraws::Outcome later = PendingWithdraws::settle({});
    EXPECT_EQ(later.applied, 1);
    EXPECT_EQ(balance("ETH"), "0.009000000");
    EXPECT_EQ(balance("LTC"), "1.50000000");
    EXPECT_TRUE(PendingWithdraws::all().empty());
    // When the last waiting element is applied the key itself goes, so no empty list stays behind
    // in the store.
    EXPECT_FALSE(Prefs::hasKey(PrefKeys::kPendingWithdraws));
}

TEST_F(Reconciliation, AMalformedElementIsRefusedAloneAndAnythingButAnArrayIsNothing) {
    int refused = 0;
    auto read = PendingWithdraws::readReply(
        R"([{"_id":"a","weiRequested":"lots","network":"LTC"},{"weiRequested":1,"network":"LTC"},)"
        R"({"_id":"b","weiRequested":0.5,"network":"LTC"}])",
        &refused);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]._id, "b");
    // The amount given as text and the element without an _id count one each; the valid element
    // after them is still read.
    EXPECT_EQ(refused, 2);
    for (const char* text : {"null", "{\"_id\":\"a\"}", "<html>502</html>", ""}) {
        EXPECT_TRUE(PendingWithdraws::readReply(text).empty()) << text;
    }
}

TEST_F(Reconciliation, AnUnreadableLedgerOrListTouchesNothing) {
    setBalance("LTC", "2");
    const auto fresh = reply(R"([{"_id":"a","weiRequested":0.5,"network":"LTC"}])");
    for (const char* key : {PrefKeys::kAppliedWithdrawals, PrefKeys::kPendingWithdraws}) {
        Prefs::setString(key, "[{");
        // Both the ledger and the waiting list must be readable before a balance changes. A throw
        // after the subtraction would leave 1.50000000 with no record of "a", and a later pass
        // could take the 0.5 again.
        EXPECT_THROW(PendingWithdraws::settle(fresh), engine::Error) << key;
        EXPECT_EQ(balance("LTC"), "2.00000000");
        // Removed so that the second round fails on the waiting list alone and not on the ledger
        // again.
        Prefs::deleteKey(key);
    }
}

}  // namespace
