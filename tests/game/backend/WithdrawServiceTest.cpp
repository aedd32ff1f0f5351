// The withdrawal screen against the real service on loopback (SQLite): what a reply
// does to the balance, the history it leads to, and the operator's decisions as the
// player then sees them. A scripted peer stands in only for replies the service never
// gives (a 503, a history with an unknown network).
#include <unicode/timezone.h>

#include <map>
#include <memory>
#include <mutex>

#include "WithdrawFixture.h"
#include "game/backend/MenuPanelCrypto.h"
#include "game/records/InstallationSecret.h"
#include "game/state/SceneIds.h"

namespace withdrawtest {
namespace {

using testsupport::HttpAnswer;
using testsupport::HttpRequestSeen;
using testsupport::LoopbackHttpServer;

class WithdrawServiceTest : public WithdrawFixture {
  protected:
    // What the service stored for this player, oldest first.
    std::vector<server::Withdrawal> stored() {
        return service_->storage().history(StatsLoader::installationId(), "Fizzmarrow", 1000);
    }
    // The device and the service's ledger hold the same balance, as after the wins
    // that earned it.
    WithdrawManager& openWithBalance(const std::string& plain) {
        startService();
        setBalance("LTC", plain);
        EXPECT_EQ(service_->admin("credit " + StatsLoader::installationId() + " LTC " + plain + " earned"), 0);
        WithdrawManager& m = openScreen();
        // The screen reconciles the web withdrawals as it opens: let that pass end.
        EXPECT_TRUE(
            testsupport::stepUntil(e(), [&] { return http_->inFlight() == 0 && !MenuPanelCrypto::reconciling(); }));
        return m;
    }
};

TEST_F(WithdrawServiceTest, AValidFormIsStoredSubtractedOnceAndListedAsPending) {
    WithdrawManager& m = openWithBalance("0.01000000");
    fill(m, "ana+fizz@example.com", "0.002");
    m.withdraw();
    // withdraw() returns while the request is still under way. The flag is set at once, while the
    // button and the spinner are checked after a frame has run.
    ASSERT_TRUE(m.uploading());
    step();
    EXPECT_FALSE(m.sendButton->interactable());
    EXPECT_NE(e().find("Spinner"), nullptr);
    ASSERT_TRUE(settle(m));
    EXPECT_TRUE(m.sendButton->interactable());
    EXPECT_EQ(e().find("Spinner"), nullptr);
    EXPECT_EQ(lastMessage(m), tr("successful_request"));

    const auto requests = stored();
    ASSERT_EQ(requests.size(), 1u);
    // The plus sign is the point of this address: in a form body a bare plus decodes to a space,
    // so it arrives intact only if the client escapes it.
    EXPECT_EQ(requests[0].email, "ana+fizz@example.com");  // sent as typed
    EXPECT_EQ(requests[0].weiRequested, "0.002");
    EXPECT_EQ(requests[0].walletAddress, kWallet);
    // 0.01000000 - 0.002 = 0.00800000, written back with eight decimal places.
    EXPECT_EQ(balance("LTC"), "0.00800000");
    // The ledger remembers which request ids have already been taken off the balance. The next two
    // tests depend on it.
    EXPECT_TRUE(WithdrawLedger::contains(requests[0].id));

    // The screen now shows the history, which lists the request as pending.
    EXPECT_EQ(m.mode(), 1);
    EXPECT_NE(e().find("WithdrawRequests"), nullptr);
    ASSERT_EQ(rows().size(), 1u);
    engine::SceneObject* row = rows()[0];
    const std::string& id = requests[0].id;
    // The title shows only the first two and last two characters of the id, so aa11bb22cc33 would
    // read aa33.
    EXPECT_EQ(textOf(row, "Title"), tr("withdraw_request_id") + id.substr(0, 2) + id.substr(id.size() - 2));
    EXPECT_EQ(textOf(row, "Status label"), tr("pending"));
    EXPECT_EQ(textOf(row, "Description"), tr("process_soon"));
    EXPECT_EQ(textOf(row, "Gwei"), "0.00200");
    EXPECT_EQ(textOf(row, "Gwei label"), "LTC");
    EXPECT_NE(textOf(row, "Date"), "");
    EXPECT_EQ(row->findDescendant("Image")->getComponent<engine::Image>()->sprite(), m.pending);
    // The search button is for looking up a payment, so a pending row keeps it hidden.
    EXPECT_FALSE(row->findDescendant("Search")->activeSelf());
    EXPECT_FALSE(e().find(WithdrawManager::kListNotFound));
}

TEST_F(WithdrawServiceTest, TheSameFormTwiceWithinAMinuteSubtractsOnce) {
    WithdrawManager& m = openWithBalance("0.01000000");
    for (int i = 0; i < 2; ++i) {
        // A successful request switches the screen to the history (mode 1), so each round has to
        // return to the form first.
        m.changeActiveMode(0);
        fill(m, "ana@example.com", "0.002");
        m.withdraw();
        ASSERT_TRUE(settle(m));
        EXPECT_EQ(lastMessage(m), tr("successful_request"));
    }
    // The second send also reports success, yet no second request is stored. The ledger still
    // holds one id, so the amount is not subtracted again.
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(balance("LTC"), "0.00800000");
    EXPECT_EQ(WithdrawLedger::all().size(), 1u);
}

TEST_F(WithdrawServiceTest, AStoredRequestWhoseReplyWasLostComesOffWithTheRetry) {
    WithdrawManager& m = openWithBalance("0.01000000");
    fill(m, "ana@example.com", "0.002");
    m.withdraw();
    ASSERT_TRUE(settle(m));
    // As if that reply had never arrived: the balance and the ledger as before.
    setBalance("LTC", "0.01000000");
    // Both halves must be undone. With the id still in the ledger, the retry would count as
    // already applied and the balance would stay at 0.01000000.
    engine::Prefs::deleteKey("APPLIED_WITHDRAW_IDS");
    m.changeActiveMode(0);
    // The form has to match the first one exactly, because that is how the service recognises the
    // retry and keeps a single stored request.
    fill(m, "ana@example.com", "0.002");
    m.withdraw();
    ASSERT_TRUE(settle(m));
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(balance("LTC"), "0.00800000");
}

TEST_F(WithdrawServiceTest, ARefusalShowsItsReasonAndChangesNothing) {
    WithdrawManager& m = openWithBalance("0.01000000");
    // A domain label with an underscore: an RFC 5322 address the form lets through,
    // not a host name the service would mail.
    fill(m, "ana@exa_mple.com", "0.0015");
    m.withdraw();
    ASSERT_TRUE(m.uploading());
    ASSERT_TRUE(settle(m));
    EXPECT_EQ(lastMessage(m), "The e-mail address is not valid.");
    EXPECT_EQ(balance("LTC"), "0.01000000");
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(WithdrawLedger::all().empty());
    EXPECT_EQ(m.mode(), 0);
}

// The service holds an installation to what its balances prove and to five waiting
// requests; the player reads why, and the balance stays.
TEST_F(WithdrawServiceTest, TheServicesLimitsShowTheirReasonAndKeepTheBalance) {
    WithdrawManager& m = openWithBalance("0.01000000");
    // Sends one request from the form and waits for the outcome. Callers use a different amount
    // each time, since a repeated form would be answered as the same request.
    auto send = [&](const std::string& amount) {
        m.changeActiveMode(0);
        fill(m, "ana@example.com", amount);
        m.withdraw();
        return settle(m);
    };
    ASSERT_TRUE(send("0.005"));
    EXPECT_EQ(lastMessage(m), tr("successful_request"));
    // A balance put back by hand proves no more than the service saw it leave.
    setBalance("LTC", "0.01000000");
    ASSERT_TRUE(send("0.006"));
    // rfind with position 0 can match only at the start, so this is a prefix test. After 0.005 of
    // 0.01 has left, 0.005 remains provable and 0.006 is too much.
    EXPECT_EQ(
        lastMessage(m).rfind("The amount is more than your earlier requests left of your balance: at most 0.005", 0),
        0u)
        << lastMessage(m);
    EXPECT_EQ(balance("LTC"), "0.01000000");
    // These add up to 0.0046, which fits in the provable 0.005 and brings the waiting requests to
    // five. The balance becomes 0.01 - 0.0046 = 0.0054.
    for (const char* amount : {"0.001", "0.0011", "0.0012", "0.0013"}) {
        ASSERT_TRUE(send(amount));
        EXPECT_EQ(lastMessage(m), tr("successful_request"));
    }
    EXPECT_EQ(balance("LTC"), "0.00540000");
    // Only 0.0004 is still provable, so this amount breaks both limits. The message shows that the
    // count of waiting requests is reported first.
    ASSERT_TRUE(send("0.0014"));
    EXPECT_EQ(lastMessage(m).rfind("You have 5 withdrawal requests waiting to be paid.", 0), 0u) << lastMessage(m);
    EXPECT_EQ(balance("LTC"), "0.00540000");
    EXPECT_EQ(stored().size(), 5u);
}

// A balance on the device that the service never credited is not paid: the player
// reads how much the service holds, and nothing changes.
TEST_F(WithdrawServiceTest, AnAmountAboveTheServicesLedgerShowsWhatItHolds) {
    startService();
    setBalance("LTC", "0.01000000");
    ASSERT_EQ(service_->admin("credit " + StatsLoader::installationId() + " LTC 0.001 earned"), 0);
    WithdrawManager& m = openScreen();
    fill(m, "ana@example.com", "0.002");
    m.withdraw();
    ASSERT_TRUE(settle(m));
    EXPECT_EQ(lastMessage(m).rfind("The amount is more than your balance on the service: at most 0.001", 0), 0u)
        << lastMessage(m);
    EXPECT_EQ(balance("LTC"), "0.01000000");
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(m.mode(), 0);
}

TEST_F(WithdrawServiceTest, ASecondPressWhileTheFirstIsUnderWaySendsNothing) {
    WithdrawManager& m = openWithBalance("0.01000000");
    fill(m, "ana@example.com", "0.002");
    m.withdraw();
    fill(m, "ana@example.com", "0.003");
    m.withdraw();
    // The second attempt is made both by calling withdraw() and through the button, and neither
    // may start another request.
    m.sendButton->press();
    EXPECT_EQ(http_->inFlight(), 1u);
    ASSERT_TRUE(settle(m));
    ASSERT_EQ(stored().size(), 1u);
    // The first amount is the one stored: refilling the form does not alter a request already
    // sent.
    EXPECT_EQ(stored()[0].weiRequested, "0.002");
    EXPECT_EQ(balance("LTC"), "0.00800000");
}

TEST_F(WithdrawServiceTest, AReplyAfterThePlayerLeftStillComesOffTheBalance) {
    WithdrawManager& m = openWithBalance("0.01000000");
    fill(m, "ana@example.com", "0.002");
    m.withdraw();
    e().loadSceneNow(SceneIds::kMap.name);
    ASSERT_TRUE(testsupport::stepUntil(e(), [&] { return http_->inFlight() == 0; }));
    step(2);
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(balance("LTC"), "0.00800000");
    // Coming back, the form is ready for the next request.
    WithdrawManager& again = openScreen();
    EXPECT_FALSE(again.uploading());
    EXPECT_TRUE(again.sendButton->interactable());
}

TEST_F(WithdrawServiceTest, TheOperatorsDecisionsShowInTheHistory) {
    WithdrawManager& m = openWithBalance("0.01000000");
    for (const char* amount : {"0.001", "0.002", "0.003", "0.0011"}) {
        m.changeActiveMode(0);
        fill(m, "ana@example.com", amount);
        m.withdraw();
        ASSERT_TRUE(settle(m));
    }
    const auto requests = stored();
    ASSERT_EQ(requests.size(), 4u);
    const std::string hash = "7f3a9c0de11b2a4455667788990011223344556677889900aabbccddeeff0011";
    ASSERT_EQ(service_->admin("complete " + requests[0].id + " " + hash), 0);
    ASSERT_EQ(service_->admin("complete " + requests[1].id + " https://chain.example/tx/" + hash), 0);
    ASSERT_EQ(service_->admin("deny " + requests[2].id + " the address is not a Litecoin address"), 0);
    m.changeActiveMode(1);
    ASSERT_TRUE(settle(m));
    ASSERT_EQ(rows().size(), 4u);

    // Newest first: the request made last heads the list.
    const std::vector<engine::SceneObject*> shown = rows();
    auto rowOf = [&](std::size_t made) { return shown[shown.size() - 1 - made]; };
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const std::string& id = requests[i].id;
        EXPECT_EQ(textOf(rowOf(i), "Title"), tr("withdraw_request_id") + id.substr(0, 2) + id.substr(id.size() - 2));
    }

    engine::SceneObject* paid = rowOf(0);
    EXPECT_EQ(textOf(paid, "Status label"), tr("paid"));
    EXPECT_NE(tr("paid"), tr("completed")) << "a payout has its own word, not the level result's";
    EXPECT_EQ(textOf(paid, "Description"), hash);
    EXPECT_EQ(paid->findDescendant("Image")->getComponent<engine::Image>()->sprite(), m.completed);
    ASSERT_TRUE(paid->findDescendant("Search")->activeSelf());
    paid->findDescendant("Search")->getComponent<engine::Button>()->press();
    rowOf(1)->findDescendant("Search")->getComponent<engine::Button>()->press();
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://explorer.example/tx/" + hash, "https://chain.example/tx/" + hash}));

    // The operator's reason is the player's to read.
    engine::SceneObject* refused = rowOf(2);
    EXPECT_EQ(textOf(refused, "Status label"), tr("denied"));
    EXPECT_EQ(textOf(refused, "Description"), "the address is not a Litecoin address");
    EXPECT_EQ(refused->findDescendant("Image")->getComponent<engine::Image>()->sprite(), m.denied);
    EXPECT_FALSE(refused->findDescendant("Search")->activeSelf());
    EXPECT_EQ(textOf(rowOf(3), "Status label"), tr("pending"));
    // Four requests, each taken off once.
    EXPECT_EQ(balance("LTC"), "0.00290000");
}

// A peer that answers each path with what the test set, and keeps what it was sent.
class ScriptedPeer {
  public:
    ScriptedPeer()
        : server_([this](const HttpRequestSeen& r) {
              // The lock lets a test change an answer while the server is handling requests.
              std::lock_guard lock(mutex_);
              // The query is cut off, so answers are keyed by path alone. Without a question mark,
              // find gives npos and substr keeps the whole target.
              const std::string path = r.target.substr(0, r.target.find('?'));
              auto it = answers_.find(path);
              return it != answers_.end() ? it->second : HttpAnswer::html("<html>not here</html>", 404);
          }) {}
    // Setting a path again replaces its earlier answer, which lets one test serve a good reply and
    // then a bad one.
    void answer(const std::string& path, HttpAnswer a) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(a);
    }
    std::string url() const { return server_.url(); }
    std::vector<HttpRequestSeen> requests() const { return server_.requests(); }

  private:
    std::mutex mutex_;
    std::map<std::string, HttpAnswer> answers_;
    // Declared last so that the mutex and the map exist before the server can call the handler,
    // and are destroyed only after the server has gone.
    LoopbackHttpServer server_;
};

TEST_F(WithdrawServiceTest, ServerFailuresAndUnreadableRepliesChangeNothing) {
    // Each reply is paired with the start of its expected message. The closed connection gives
    // only the general text, as the detail after it is not checked.
    const std::pair<HttpAnswer, std::string> cases[] = {
        {HttpAnswer::html("<html>busy</html>", 503), tr("service_busy")},
        {HttpAnswer::html("<html>broken</html>", 500), tr("some_error_happened") + "HTTP 500"},
        {HttpAnswer::json("{\"not\":\"a record\"}", 201), tr("some_error_happened") + "the reply could not be read"},
        {HttpAnswer::close(), tr("some_error_happened")},
    };
    for (const auto& [answer, message] : cases) {
        ScriptedPeer peer;
        peer.answer("/withdraws/", answer);
        Coordinator::HOST = peer.url();
        // Every pass starts with empty preferences and an empty network list, so no balance,
        // ledger entry or network carries over from the case before.
        store.deleteAll();
        networks.chains.clear();
        network("LTC", 8, "0");
        setBalance("LTC", "1");
        WithdrawManager& m = openScreen();
        fill(m, "ana@example.com", "0.5");
        m.withdraw();
        ASSERT_TRUE(settle(m));
        EXPECT_EQ(lastMessage(m).rfind(message, 0), 0u) << lastMessage(m);
        EXPECT_EQ(balance("LTC"), "1");
        EXPECT_EQ(m.mode(), 0);
    }
}

TEST_F(WithdrawServiceTest, TheHistoryRequestEscapesItsPathAndCarriesTheSecret) {
    ScriptedPeer peer;
    Coordinator::HOST = peer.url();
    engine::Settings::global().set(engine::setting::kProductName, "Fizz marrow/2");
    network("LTC", 8, "0");
    engine::Prefs::setString("TIMESTAMP_ID", "1700000000");
    const std::string reply =
        R"([{"_id":"aa11bb22cc33","network":"XMR","weiRequested":1234.5,"status":"","pendingOn":"2024-01-02T03:04:05Z",)"
        R"("createdAt":null,"updatedAt":"2024-01-02T03:04:05Z"},)"
        R"({"_id":"dd44","network":"LTC","weiRequested":0.1,"status":"completed","transactionHash":null,)"
        R"("pendingOn":"2024-01-02T03:04:05Z","createdAt":"2024-01-02T15:04:05Z","updatedAt":"2024-01-02T03:04:05Z"}])";
    peer.answer("/withdraws/1700000000/Fizz%20marrow%2F2", HttpAnswer::json(reply));
    WithdrawManager& m = openScreen();
    m.changeActiveMode(1);
    ASSERT_TRUE(settle(m));
    ASSERT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(peer.requests()[0].target, "/withdraws/1700000000/Fizz%20marrow%2F2");
    EXPECT_NE(
        peer.requests()[0].headers.find(std::string(InstallationSecret::kHeader) + ": " + InstallationSecret::get()),
        std::string::npos);
    ASSERT_EQ(rows().size(), 2u);
    // A request without a date goes after the dated ones.
    // A network the list does not know shows the request's own symbol as the unit.
    EXPECT_EQ(textOf(rows()[1], "Gwei label"), "XMR");
    EXPECT_EQ(textOf(rows()[1], "Gwei"), "1,234.50000");
    EXPECT_EQ(textOf(rows()[1], "Date"), "");
    EXPECT_EQ(textOf(rows()[1], "Status label"), tr("pending"));
    EXPECT_EQ(textOf(rows()[1], "Title"), tr("withdraw_request_id") + "aa33");
    // A completed request without a hash: an empty description, and nothing opens.
    EXPECT_EQ(textOf(rows()[0], "Description"), "");
    EXPECT_EQ(textOf(rows()[0], "Date"), "1/2/24, 3:04:05\xE2\x80\xAFPM");
    rows()[0]->findDescendant("Search")->getComponent<engine::Button>()->press();
    EXPECT_TRUE(opened.empty());

    // The service's UTC in the player's own zone and the culture's order of the date.
    {
        const std::unique_ptr<icu::TimeZone> deviceZone(icu::TimeZone::createDefault());
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Europe/Madrid"));
        engine::text::Culture::setCurrent("de_DE");
        m.changeActiveMode(1);
        ASSERT_TRUE(settle(m));
        ASSERT_EQ(rows().size(), 2u);
        EXPECT_EQ(textOf(rows()[0], "Date"), "02.01.24, 16:04:05");
        icu::TimeZone::setDefault(*deviceZone);
        engine::text::Culture::setCurrent("en_US");
    }

    // A later load replaces the rows; an unreadable one leaves none.
    peer.answer("/withdraws/1700000000/Fizz%20marrow%2F2", HttpAnswer::json("[{\"_id\":7}]"));
    m.changeActiveMode(1);
    ASSERT_TRUE(settle(m));
    EXPECT_TRUE(rows().empty());
}

TEST_F(WithdrawServiceTest, TheWithdrawalCarriesTheSecretAndPlainDecimals) {
    ScriptedPeer peer;
    Coordinator::HOST = peer.url();
    // German formatting uses a decimal comma, so the player types 0,50 while the request must
    // still carry 0.50.
    engine::text::Culture::setCurrent("de_DE");
    network("LTC", 8, "0");
    setBalance("LTC", "1");
    WithdrawManager& m = openScreen();
    fill(m, "ana@example.com", "0,50");
    m.withdraw();
    // No answer was set, so the peer replies 404. That does not matter here, because only the
    // request that was sent is examined.
    ASSERT_TRUE(settle(m));
    ASSERT_EQ(peer.requests().size(), 1u);
    // A copy is needed: requests() returns a temporary vector, and a reference to its element
    // would dangle.
    const HttpRequestSeen post = peer.requests()[0];
    EXPECT_NE(post.headers.find(std::string(InstallationSecret::kHeader) + ": " + InstallationSecret::get()),
              std::string::npos);
    // Only the start of the body is compared, up to the escaped opening brace of the preferences.
    // The trailing zero of 0.50 is kept, so the amount is sent as text and not reformatted as a
    // number.
    EXPECT_EQ(post.body.rfind("game=Fizzmarrow&transactionHash=&network=LTC&walletAddress=" + std::string(kWallet) +
                                  "&email=ana%40example.com&unityId=" + StatsLoader::installationId() +
                                  "&weiRequested=0.50&playerPrefsOnRequest=%7B",
                              0),
              0u)
        << post.body;
}

}  // namespace
}  // namespace withdrawtest
