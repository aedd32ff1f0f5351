/*
 * Checks that the ledger lists ids in the order they were first added, ignores a repeat, refuses
 * an empty id and throws on stored text it cannot parse.
 */
#include "RecordsFixture.h"
#include "game/records/PrefKeys.h"
#include "game/records/WithdrawLedger.h"
#include "platform/base/Error.h"

using Ledger = RecordsFixture;

TEST_F(Ledger, KeepsEachIdOnceAndRefusesAnEmptyOne) {
    EXPECT_FALSE(WithdrawLedger::contains("a1"));
    WithdrawLedger::add("a1");
    WithdrawLedger::add("b2");
    WithdrawLedger::add("a1");
    EXPECT_TRUE(WithdrawLedger::contains("a1"));
    EXPECT_EQ(WithdrawLedger::all(), (std::vector<std::string>{"a1", "b2"}));
    EXPECT_THROW(WithdrawLedger::add(""), engine::Error);
}

TEST_F(Ledger, AnUnreadableLedgerIsAnErrorNotAnEmptyOne) {
    // The array is never closed. Taking it for empty would let withdrawals already applied come
    // off again.
    engine::Prefs::setString(PrefKeys::kAppliedWithdrawals, "[\"a1\"");
    EXPECT_THROW(WithdrawLedger::contains("a1"), engine::Error);
}
