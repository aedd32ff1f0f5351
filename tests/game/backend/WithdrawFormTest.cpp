// The withdrawal form's checks, its minimum line and hints, the e-mail check, the
// snapshot and the transaction page: no peer needed (a form that passes goes to an
// address where nothing listens).
#include <optional>

#include "WithdrawFixture.h"
#include "game/records/PrefKeys.h"
#include "game/ui/InfoHandler.h"
#include "platform/core/Application.h"
#include "platform/render/Sprite.h"
#include "platform/text/Culture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"

namespace withdrawtest {
namespace {

// Adds nothing to the fixture; the name only groups these tests. Where a test needs a network, a
// balance, a culture or other stored values, it puts them in place before openScreen(), so the
// screen finds them as it opens.
class WithdrawFormTest : public WithdrawFixture {};

// Each case runs the whole path of Send: store the state, open the screen, fill the three fields,
// call withdraw(). A form that fails must be refused within that call, with one message and no
// upload; a form that passes must start an upload, which then fails because nothing listens.
TEST_F(WithdrawFormTest, TheFormIsCheckedBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        // Also the power of ten that scales the minimum. The table accepts 18 places but refuses
        // the form at 29, even with a minimum of 0.
        int decimals;
        // Not the minimum the player sees: that is this number times 10^decimals. With 8 decimals,
        // 0.00000000001 becomes 0.001; with 10 decimals, 0.0000000001 becomes 1.
        const char* minWithdrawal;
        std::optional<std::string> balance;  // nothing: none stored
        // Raw field text, blanks and separators included, because trimming and reading the number
        // are part of what is tested.
        std::string mail, amount, wallet;
        const char* culture;
        std::string expected;  // a translation key, or "sent"
    };
    const std::string ok = "ana@example.com";
    // Most cases spoil one thing only, so the expected key points at one check. The separators
    // need care: in en_US the comma groups in "1,000" but is the decimal mark in "0,5", and in
    // de_DE "2.5" is two and a half. The balance of 2,5 in that last case would refuse a reading
    // of 25, so "sent" proves the right one.
    const Case cases[] = {
        // minimum 0.001 LTC
        {"the minimum itself", 8, "0.00000000001", "0.5", ok, "0.001", kWallet, "en_US", "sent"},
        {"the whole balance", 8, "0.00000000001", "0.5", ok, "0.5", kWallet, "en_US", "sent"},
        {"above the balance", 8, "0.00000000001", "0.5", ok, "0.50000001", kWallet, "en_US", "not_correct_gwei"},
        {"below the minimum", 8, "0.00000000001", "0.5", ok, "0.0009", kWallet, "en_US", "less_than_minimum"},
        {"zero, with a minimum of 0", 8, "0", "0.5", ok, "0", kWallet, "en_US", "not_correct_gwei"},
        {"below zero, with a minimum of 0", 8, "0", "0.5", ok, "-0.1", kWallet, "en_US", "not_correct_gwei"},
        {"grouped thousands", 0, "0", "1000", ok, "1,000", kWallet, "en_US", "sent"},
        {"grouped thousands above", 0, "0", "999", ok, "1,000", kWallet, "en_US", "not_correct_gwei"},
        {"a decimal comma", 8, "0", "0,5", ok, "0,5", kWallet, "de_DE", "sent"},
        {"a decimal comma is not five", 8, "0", "0,4", ok, "0,5", kWallet, "de_DE", "not_correct_gwei"},
        {"blanks around every field", 8, "0", "1", " " + ok + "\t", " 0.5 ", " " + std::string(kWallet) + " ", "en_US",
         "sent"},
        {"plus, underscore and hyphen in the e-mail", 8, "0", "1", "ana+fizz_x-y@example.com", "0.5", kWallet, "en_US",
         "sent"},
        {"an e-mail that ends with a dot", 8, "0", "1", "ana@example.com.", "0.5", kWallet, "en_US",
         "not_correct_email"},
        {"a display name", 8, "0", "1", "Ana <ana@example.com>", "0.5", kWallet, "en_US", "not_correct_email"},
        {"no e-mail", 8, "0", "1", "", "0.5", kWallet, "en_US", "not_correct_form"},
        {"no amount", 8, "0", "1", ok, "", kWallet, "en_US", "not_correct_form"},
        {"an amount with its unit", 8, "0", "1", ok, "0.002 LTC", kWallet, "en_US", "not_correct_amount"},
        {"an amount with an exponent", 8, "0", "1", ok, "1e-3", kWallet, "en_US", "not_correct_amount"},
        {"two points in German", 8, "0", "1", ok, "1.2.3", kWallet, "de_DE", "not_correct_amount"},
        {"more places than the network", 8, "0", "1", ok, "0.000000001", kWallet, "en_US", "too_many_decimals"},
        {"thirty-six places", 8, "0", "1", ok, "0." + std::string(35, '0') + "1", kWallet, "en_US",
         "too_many_decimals"},
        {"a point in German is a half", 8, "0", "0,5", ok, "0.5", kWallet, "de_DE", "sent"},
        {"a comma in English is a half", 8, "0", "0.5", ok, "0,5", kWallet, "en_US", "sent"},
        {"2.5 in German is not 25", 8, "0", "2,5", ok, "2.5", kWallet, "de_DE", "sent"},
        {"a short wallet address", 8, "0", "1", ok, "0.5", "ltc1q0123456789", "en_US", "not_correct_address"},
        {"a wallet address with a hyphen", 8, "0", "1", ok, "0.5", "ltc1q-0123456789abc", "en_US",
         "not_correct_address"},
        {"no balance stored", 8, "0", std::nullopt, ok, "0.5", kWallet, "en_US", "no_balance_network"},
        {"ten decimals", 10, "0.0000000001", "2", ok, "1", kWallet, "en_US", "sent"},
        {"ten decimals, below", 10, "0.0000000001", "2", ok, "0.9", kWallet, "en_US", "less_than_minimum"},
        {"eighteen decimals", 18, "0.000000000000000001", "2", ok, "1", kWallet, "en_US", "sent"},
        {"eighteen decimals, below", 18, "0.000000000000000001", "2", ok, "0.99", kWallet, "en_US",
         "less_than_minimum"},
        {"twenty-nine decimals", 29, "0", "2", ok, "1", kWallet, "en_US", "not_correct_form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture. Without this and the clearing of the list, the "no balance
        // stored" case would find the balance of the case before it, and LTC would be listed again
        // on each pass.
        store.deleteAll();
        networks.chains.clear();
        engine::text::Culture::setCurrent(c.culture);
        network("LTC", c.decimals, c.minWithdrawal);
        // Skipped, not set to zero, when the case has no balance: a missing balance has a message
        // of its own, no_balance_network, while an amount above a stored one gives
        // not_correct_gwei.
        if (c.balance) setBalance("LTC", *c.balance);
        WithdrawManager& m = openScreen();
        fill(m, c.mail, c.amount, c.wallet);
        m.withdraw();
        if (c.expected == "sent") {
            // Checked before settle(), while the request is still under way; afterwards the flag
            // could no longer tell a form that was sent from one that was refused.
            EXPECT_TRUE(m.uploading()) << lastMessage(m);
            ASSERT_TRUE(settle(m));
            // rfind(text, 0) == 0 asks whether the message starts with the text. Only the start is
            // compared, since details of the failed connection may follow it.
            EXPECT_EQ(lastMessage(m).rfind(tr("some_error_happened"), 0), 0u) << lastMessage(m);
        } else {
            EXPECT_FALSE(m.uploading());
            // Exactly one message: a form with several faults must not stack them up.
            ASSERT_EQ(m.shownMessages().size(), 1u);
            EXPECT_EQ(lastMessage(m).rfind(tr(c.expected), 0), 0u) << lastMessage(m);
        }
        // Whatever happened, nothing came off the balance.
        if (c.balance) {
            // Compares the stored text, not the number, so even a rewrite of "0,5" as "0.5" would
            // fail here.
            EXPECT_EQ(balance("LTC"), *c.balance);
        }
        // Mode 0 is the form. A failed or refused request must leave the player there with the
        // fields at hand, not lead on to the history.
        EXPECT_EQ(m.mode(), 0);
    }
}

// In de_DE the comma is the decimal mark, so in "1,000.5" a point follows the decimals and no
// reading fits. The message ends with the mark the player should use, in quotes.
TEST_F(WithdrawFormTest, AnAmountThatCannotBeReadNamesTheDecimalMark) {
    network("LTC", 8, "0");
    setBalance("LTC", "1");
    engine::text::Culture::setCurrent("de_DE");
    WithdrawManager& m = openScreen();
    fill(m, "ana@example.com", "1,000.5");
    m.withdraw();
    EXPECT_EQ(lastMessage(m), tr("not_correct_amount") + "\",\"");
    // The culture is set through a static call and outlives this test's objects, so en_US is put
    // back for whatever runs next.
    engine::text::Culture::setCurrent("en_US");
}

TEST_F(WithdrawFormTest, WithoutTheNetworkListTheFormSaysSo) {
    // The selection is written directly instead of through network(), which leaves a chosen symbol
    // with no entry in the list to give its decimals or minimum. No balance is stored here either,
    // so the message also shows that the network is looked for before the balance.
    store.setString(PrefKeys::kSelectedChain, "LTC");
    WithdrawManager& m = openScreen();
    fill(m, "ana@example.com", "0.5");
    m.withdraw();
    EXPECT_EQ(lastMessage(m), tr("web_withdraw_no_network"));
    EXPECT_FALSE(m.uploading());
}

// Under the amount the form shows what Send would send, in the player's culture.
TEST_F(WithdrawFormTest, TheFormShowsTheAmountItWillSend) {
    struct Case {
        const char* culture;
        const char* typed;
        std::string shown;  // after the "amount_to_send" text, or a whole fault
    };
    network("LTC", 8, "0");
    // The typed text and the shown text differ on purpose: "0.5" typed in de_DE comes back as
    // "0,5", so the player sees how it was read. The French case is typed with a plain space and
    // shown with a narrow no-break one; its literal is split because the hex escape would
    // otherwise swallow the zeros that follow.
    const Case cases[] = {
        {"de_DE", "0.5", "0,5 LTC coin"},
        {"de_DE", "1.000,5", "1.000,5 LTC coin"},
        {"en_US", "1,500", "1,500 LTC coin"},
        {"en_US", "", ""},
        {"en_US", "abc", tr("not_correct_amount") + "\".\""},
        {"fr_FR", "1 000,5",
         "1\xE2\x80\xAF"
         "000,5 LTC coin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.culture) + " " + c.typed);
        engine::text::Culture::setCurrent(c.culture);
        WithdrawManager& m = openScreen();
        fill(m, "ana@example.com", c.typed);
        // The preview follows the field as frames pass, so it is read only after the engine has
        // stepped.
        step(2);
        ASSERT_NE(m.amountPreview, nullptr);
        // An empty field gives an empty preview and an unreadable one gives the fault alone. Only
        // a readable amount gets the "amount_to_send" text in front, so the expected string is
        // built in two ways.
        const bool fault = c.shown.empty() || c.shown.rfind(tr("not_correct_amount"), 0) == 0;
        EXPECT_EQ(m.amountPreview->text(), fault ? c.shown : tr("amount_to_send") + c.shown);
    }
    engine::text::Culture::setCurrent("en_US");
}

// The line is minWithdrawal times 10^decimals with five places: 0.5 with 3 decimals gives
// 500.00000, and 0.000000000001 with 9 decimals gives 0.00100. The last cases mark the limit: 28
// decimals work while the product fits, 29 do not.
TEST_F(WithdrawFormTest, TheMinimumLineAndTheHints) {
    struct Case {
        int decimals;
        const char* minWithdrawal;
        std::string line;  // "" : left as the scene set it
    };
    const Case cases[] = {
        {3, "0.5", "500.00000"},
        {0, "0.5", "0.50000"},
        {9, "0.000000000001", "0.00100"},
        {10, "0.0000000001", "1.00000"},
        {18, "1.5", "1,500,000,000,000,000,000.00000"},
        {28, "0.0000000000000000000000000001", "1.00000"},
        {29, "0.0000000000000000000000000001", ""},
        {28, "1000", ""},  // 10^31 does not fit 28 digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.decimals) + " decimals, " + c.minWithdrawal);
        // Each case lists DOGE with other decimals, so the entry of the case before must go first.
        networks.chains.clear();
        network("DOGE", c.decimals, c.minWithdrawal);
        WithdrawManager& m = openScreen();
        // When the minimum cannot be worked out, the amount hint stays unset along with the line;
        // the screen must not show a wrong or half-filled figure.
        if (c.line.empty()) {
            EXPECT_EQ(m.withdrawText->text(), "");
            EXPECT_EQ(m.amount_placeholder->placeholder(), "");
        } else {
            EXPECT_EQ(m.withdrawText->text(), tr("min_withdraw") + c.line + " DOGE coin");
            EXPECT_EQ(m.amount_placeholder->placeholder(), "Amount of DOGE coin");
            EXPECT_EQ(m.addressPlaceholder->placeholder(), "DOGE address");
        }
    }
}

// Max puts the whole balance in the amount field as the player would type it, cut to
// the places the network takes (never rounded up past the balance); the check reads
// it back as that number. Without a balance it says so and leaves the field alone.
TEST_F(WithdrawFormTest, MaxFillsTheWholeBalanceInThePlayersNotation) {
    // The field text and the number are held apart because they differ: 1234.50000000 in de_DE
    // fills the field as "1234,50000000", with no group mark and its zeros kept, and reads back as
    // 1234.5. With 3 places 0.98765432 becomes 0.987; rounding to 0.988 would ask for more than
    // the balance. With 0 places 12.99 becomes "12", without a decimal mark.
    struct Case {
        const char* culture;
        int decimals;
        const char* stored;
        const char* field;
        const char* value;
    };
    const Case cases[] = {
        {"en_US", 8, "0.01234567", "0.01234567", "0.01234567"},
        {"de_DE", 8, "1234.50000000", "1234,50000000", "1234.5"},
        {"en_US", 3, "0.98765432", "0.987", "0.987"},
        {"en_US", 0, "12.99", "12", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.culture) + " " + c.stored);
        engine::text::Culture::setCurrent(c.culture);
        networks.chains.clear();
        // The reference is taken anew on each pass, after the list was cleared; one kept from an
        // earlier pass would no longer name a listed network.
        const ChainAvalaible& chain = network("LTC", c.decimals, "0");
        setBalance("LTC", c.stored);
        WithdrawManager& m = openScreen();
        // Pressing the scene's button also proves that it is wired to the filling, which a direct
        // call would not.
        e().find("Max")->getComponent<engine::Button>()->press();
        EXPECT_EQ(m.amount->text(), c.field);
        const auto read = WithdrawManager::readAmount(m.amount->text(), chain);
        ASSERT_TRUE(read.value) << read.fault;
        // Compares numbers, not text, so trailing zeros make no difference here.
        EXPECT_EQ(*read.value, engine::text::Decimal::parse(c.value));
    }
    engine::text::Culture::setCurrent("en_US");

    // The last case left a balance of 12.99 behind; the network stays listed, so the missing
    // balance is the only thing Max can complain about.
    engine::Prefs::deleteKey("LTC_AMOUNT");
    WithdrawManager& m = openScreen();
    // Put in beforehand so that a field that was cleared or overwritten would show.
    m.amount->setText("0.5");
    m.fillWholeBalance();
    EXPECT_EQ(m.amount->text(), "0.5");
    EXPECT_EQ(lastMessage(m), tr("no_balance_network"));
}

// Under the minimum, how far the balance is and about how many won levels on the
// chosen difficulty close the gap: the next levels' growing rewards, then replays of
// the last level, as many as it takes.
TEST_F(WithdrawFormTest, TheProgressLineCountsTheLevelsToTheMinimum) {
    // The base reward is counted in the network's smallest unit: 100 with 8 decimals is 0.000001
    // LTC for level 1. The counts round up: on EASY, which has no bonus, 33 levels pay 0.000561
    // and fall short of the missing 0.00058, while 34 pay 0.000595.
    struct Case {
        const char* balance;
        int best;
        const char* difficulty;
        float baseReward;
        std::string line;
    };
    // 0.001 LTC to reach; level n pays n x 0.000001 LTC, x 1.25 on medium.
    const std::string of = " of 0.00100 LTC coin";
    // The balance is cut to five places, not rounded: 0.000999 shows as 0.00099, since 0.00100
    // would claim the minimum was reached. A base reward of 0 can never close the gap, so that
    // line ends after the minimum instead of giving a count.
    const Case cases[] = {
        // 0.00058 missing: levels 1 to 30 pay 465 x 0.00000125.
        {"0.00042000", 0, "MEDIUM", 100.0f, "0.00042" + of + ": about 30 more levels on Medium"},
        {"0.00042000", 0, "EASY", 100.0f, "0.00042" + of + ": about 34 more levels on Easy"},
        // All but the last won: replays of level 50 pay 0.0000625 each.
        {"0.00042000", 49, "MEDIUM", 100.0f, "0.00042" + of + ": about 10 more levels on Medium"},
        {"0.00099900", 0, "MEDIUM", 100.0f, "0.00099" + of + ": about one more level on Medium"},
        {"0.00100000", 3, "HARD", 100.0f, "0.00100" + of + ": enough to withdraw!"},
        {"0.00042000", 0, "MEDIUM", 0.0f, "0.00042" + of},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        networks.chains.clear();
        // network() returns the listed entry itself, so the reward set through it is the one the
        // screen reads.
        network("LTC", 8, "0.00000000001").baseReward = c.baseReward;
        setBalance("LTC", c.balance);
        // Counting starts at the level after this one: with 0 stored it starts at level 1, with 49
        // at level 50, which is then replayed. 0.00058 / 0.0000625 is 9.28, hence 10 levels.
        engine::Prefs::setInt("BEST", c.best);
        engine::Prefs::setString("DIFFICULTY", c.difficulty);
        openScreen();
        EXPECT_EQ(e().find("Progress")->getComponent<engine::Text>()->text(), c.line);
    }
}

// The minimum is 0.5 x 10^3 = 500. The amount of 499.99 lies within the balance and the 3 places,
// so no check but the minimum can refuse it.
TEST_F(WithdrawFormTest, TheBelowMinimumMessageNamesTheMinimum) {
    network("LTC", 3, "0.5");
    setBalance("LTC", "1000");
    WithdrawManager& m = openScreen();
    fill(m, "ana@example.com", "499.99");
    m.withdraw();
    EXPECT_EQ(lastMessage(m), tr("less_than_minimum") + "500.00000 LTC coin");
}

TEST_F(WithdrawFormTest, TheFormsMessagesPopUpWithTheGamesEmblem) {
    network("LTC", 8, "0");
    setBalance("LTC", "1");
    WithdrawManager& m = openScreen();
    auto* panel = e().findObjectOfType<InfoHandler>();
    ASSERT_NE(panel, nullptr);
    // 2 is above the balance of 1, a refusal that needs no request, so the pop-up can be looked at
    // after a few frames.
    fill(m, "ana@example.com", "2");
    m.withdraw();
    step(3);
    EXPECT_EQ(panel->m_Text->text(), tr("not_correct_gwei"));
    EXPECT_EQ(panel->m_Sprite->sprite(), e().resources().get<engine::Sprite>("only-logo"));
    EXPECT_TRUE(panel->m_Sprite->gameObject().activeSelf());
}

TEST_F(WithdrawFormTest, TypedTextTabAndEnterSend) {
    network("LTC", 8, "0");
    setBalance("LTC", "1");
    WithdrawManager& m = openScreen();
    // Typed text goes to the focused field, so the focus has to be set before the queue is worked
    // off.
    m.email->focus();
    auto& input = e().input();
    input.queueText(" ana+fizz@example.com");
    input.queueKey(engine::Key::kTab);
    input.queueText("0.25");
    input.queueKey(engine::Key::kTab);
    input.queueText(kWallet);
    // One step works off the whole queue in order: each Tab moves the focus before the next text
    // arrives, from e-mail to amount to wallet address.
    step();
    // The leading blank stays in the field; blanks are dropped only when the form is read, not
    // while the player types.
    EXPECT_EQ(m.email->text(), " ana+fizz@example.com");
    EXPECT_EQ(m.amount->text(), "0.25");
    EXPECT_EQ(m.address->text(), kWallet);
    // Queued after the fields were compared, so that a wrong Tab order fails there and not as an
    // unexplained refusal.
    input.queueKey(engine::Key::kEnter);
    step();
    EXPECT_TRUE(m.uploading());
    // Lets the request run out before the test ends instead of leaving it under way.
    ASSERT_TRUE(settle(m));
}

TEST_F(WithdrawFormTest, TheModesShowTheirPanels) {
    network("LTC", 8, "0");
    WithdrawManager& m = openScreen();
    // find() gives null for a panel that is switched off, so finding it by name serves as the test
    // for being visible.
    auto shown = [&](const char* name) { return e().find(name) != nullptr; };
    EXPECT_TRUE(shown("WithdrawForm"));
    EXPECT_TRUE(shown("Wallet"));
    EXPECT_FALSE(shown("WithdrawRequests"));
    // The tabs are pressed through the scene's own buttons, so their wiring is tested along with
    // changing the mode. The wallet belongs to the form and must go away with it.
    e().find("HistoryTab")->getComponent<engine::Button>()->press();
    step();
    EXPECT_EQ(m.mode(), 1);
    EXPECT_FALSE(shown("WithdrawForm"));
    EXPECT_FALSE(shown("Wallet"));
    EXPECT_TRUE(shown("WithdrawRequests"));
    e().find("FormTab")->getComponent<engine::Button>()->press();
    step();
    EXPECT_TRUE(shown("WithdrawForm"));
    e().find("BackButton")->getComponent<engine::Button>()->press();
    step();
    EXPECT_EQ(e().activeSceneName(), "Map");
}

TEST_F(WithdrawFormTest, TheMainMenuLeadsToTheScreen) {
    e().loadSceneNow("Map");
    step(2);
    e().find("Withdraw")->getComponent<engine::Button>()->press();
    step();
    EXPECT_EQ(e().activeSceneName(), "Withdraw");
}

// Needs no fixture, as the check is a static function of the text alone.
TEST(WithdrawEmail, IsAnAddrSpecAndNothingElse) {
    // Blanks around the address are dropped, but one inside it is refused unless the local part is
    // quoted. A domain needs no dot, yet may not end with one. In the last case the backslash
    // escapes the second quote, so the quoted part never closes.
    const std::pair<const char*, bool> cases[] = {
        {"ana@example.com", true},
        {"ana+fizz@example.com", true},
        {"a_b-c.d@sub.example.co", true},
        {"  ana@example.com  ", true},
        {"\"ana maria\"@example.com", true},
        {"ana@[192.0.2.1]", true},
        {"ana@localhost", true},
        {"ana@example.com.", false},
        {"ana.@example.com", false},
        {".ana@example.com", false},
        {"an..a@example.com", false},
        {"ana@@example.com", false},
        {"ana@", false},
        {"@example.com", false},
        {"ana", false},
        {"Ana <ana@example.com>", false},
        {"ana@example.com (Ana)", false},
        {"ana maria@example.com", false},
        {"ana@exa mple.com", false},
        {"", false},
        {"\"ana\\\"@example.com", false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(WithdrawManager::IsValidEmail(text), valid) << text;
}

// The snapshot is built from stored preferences and the loader's network list. Fixed names are
// sent even when unset, but levels and balances only when stored, so both kinds appear here.
TEST_F(WithdrawFormTest, TheSnapshotIsFlatInItsOrderWithTwentyLevelsAndTheBalances) {
    using engine::Prefs;
    Prefs::setInt("UnityGraphicsQuality", 3);
    Prefs::setInt("MusicPlayer", 1);
    Prefs::setString("FirstTime", "cipher-of-first-time");
    // 0.1f widened to double would print as 0.10000000149011612; this value is here to catch that.
    Prefs::setFloat("TimeSinceStart", 0.1f);
    Prefs::setString("DIFFICULTY", "HARD");
    Prefs::setString("SHOWN_INTERSTITIAL", "cipher-of-count");
    // LEVEL_1 lets its difficulty keys through. They are stored with HARD first and expected with
    // EASY first, so the order must come from the snapshot and not from the store. LEVEL_20 and
    // LEVEL_21 stand on either side of the limit.
    Prefs::setString("LEVEL_1", "TERMINADO");
    Prefs::setString("LEVEL_1-HARD", "TERMINADO");
    Prefs::setString("LEVEL_1-EASY", "TERMINADO");
    Prefs::setString("LEVEL_3-MEDIUM", "TERMINADO");  // without LEVEL_3: not sent
    Prefs::setString("LEVEL_20", "TERMINADO");
    Prefs::setString("LEVEL_21", "TERMINADO");
    auto& loader = e().createObject("StatsLoader").addComponent<StatsLoader>();
    // The balances follow this list: ETH comes first here although LTC_AMOUNT is stored first
    // below.
    loader.avaibleChains = std::vector<ChainAvalaible>(2);
    (*loader.avaibleChains)[0].symbol = "ETH";
    (*loader.avaibleChains)[1].symbol = "LTC";
    Prefs::setString("LTC_AMOUNT", "cipher-ltc");
    Prefs::setString("ETH_AMOUNT", "cipher-eth");
    // ordered_json keeps the order of insertion; the library's plain json type would sort the
    // keys, and the comparison of names below would mean nothing.
    const nlohmann::ordered_json s = WithdrawManager::withdrawalSnapshot();
    std::vector<std::string> names;
    for (const auto& item : s.items()) names.push_back(item.key());
    const std::vector<std::string> expected = {"UnityGraphicsQuality",
                                               "unity_player_session_count",
                                               "unity_player_sessionid",
                                               "unity_cloud_userid",
                                               "MusicPlayer",
                                               "SoundPlayer",
                                               "NrOfSessions",
                                               "FirstTime",
                                               "TimeSinceOpen",
                                               "TimeSinceStart",
                                               "FirstShow",
                                               "NrOfEvents",
                                               "DIFFICULTY",
                                               "SHOWN_INTERSTITIAL",
                                               "SHOWN_REWARDED",
                                               "VERSION",
                                               "UNITY_VERSION",
                                               "TIME_DISABLED",
                                               "LEVEL_1",
                                               "LEVEL_1-EASY",
                                               "LEVEL_1-HARD",
                                               "LEVEL_20",
                                               "ETH_AMOUNT",
                                               "LTC_AMOUNT"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(s["UnityGraphicsQuality"], 3);
    // A string that was never stored is sent as empty text, not left out.
    EXPECT_EQ(s["unity_player_session_count"], "");
    EXPECT_EQ(s["MusicPlayer"], 1);
    EXPECT_EQ(s["FirstTime"], "cipher-of-first-time");
    EXPECT_TRUE(s["TimeSinceStart"].is_number_float());
    // The comma in the searched text matters: without it, a longer number that begins with 0.1
    // would match too.
    EXPECT_NE(s.dump().find("\"TimeSinceStart\":0.1,"), std::string::npos) << s.dump();
    EXPECT_EQ(s["VERSION"], "2.3.4");
    EXPECT_EQ(s["UNITY_VERSION"], engine::Application::engineVersion());
    // Stored text goes out as it stands; the snapshot does not decipher the balance.
    EXPECT_EQ(s["LTC_AMOUNT"], "cipher-ltc");
}

TEST_F(WithdrawFormTest, TheTransactionPageOpensOnlyWebAddressesAndEscapesABareHash) {
    const std::pair<engine::JsonValue, std::string> cases[] = {
        {engine::JsonValue::string("https://chain.example/tx/abc"), "https://chain.example/tx/abc"},
        {engine::JsonValue::string("http://chain.example/tx/abc"), "http://chain.example/tx/abc"},
        {engine::JsonValue::string("0xabc123"), "https://explorer.example/tx/0xabc123"},
        {engine::JsonValue::string("ab/../admin?x=1#y"), "https://explorer.example/tx/ab%2F..%2Fadmin%3Fx%3D1%23y"},
        {engine::JsonValue::string("javascript:alert(1)"), "https://explorer.example/tx/javascript%3Aalert%281%29"},
        {engine::JsonValue::string("file:///etc/passwd"), "https://explorer.example/tx/file%3A%2F%2F%2Fetc%2Fpasswd"},
        {engine::JsonValue::null(), ""},
        {engine::JsonValue::string(""), ""},
    };
    for (const auto& [hash, url] : cases) {
        // The list of opened pages grows across calls, so it is emptied before each case.
        opened.clear();
        WithdrawRequest r;
        r.transactionHash = hash;
        // The return value says whether a page was opened: false for a null or empty hash, and
        // then the list must stay empty as well.
        EXPECT_EQ(WithdrawManager::openTransactionPage(r), !url.empty()) << hash.dump();
        EXPECT_EQ(opened, url.empty() ? std::vector<std::string>{} : std::vector<std::string>{url}) << hash.dump();
    }
}

}  // namespace
}  // namespace withdrawtest
