/*
 * Points a reachability checker at loopback HTTP servers and compares the status it settles on
 * with what the server answered. A fixture ties an engine, an HTTP client and a checker together;
 * a test gives it a URL, starts the watch and steps the engine until the status moves. That status
 * is read from the checker and, in the first two tests, from the process-wide value as well.
 * Timing is kept short so that time-outs and repeated checks fit in a test.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/services/ReachabilityChecker.h"
#include "support/LoopbackHttpServer.h"

namespace {

using engine::ReachabilityStatus;
using testsupport::HttpAnswer;
using testsupport::HttpRequestSeen;
using testsupport::LoopbackHttpServer;
using testsupport::stepUntil;

// Fields are built from top to bottom and destroyed in reverse, so the checker goes before the
// client and the engine it was given. Reordering them would hand over objects that do not exist
// yet.
struct Fixture {
    engine::Engine engine;
    engine::HttpClient http{&engine, engine::HttpClient::Options{5, 5}};
    engine::ReachabilityChecker checker{engine, http, {0.2, 2.0, 2}};
};

TEST(ReachabilityChecker, StatusFollowsWhatThePeerAnswers) {
    int deadPort = 0;
    {
        // This server lives only inside the block, while its port number outlives it. That gives
        // the last case an address where the test runs no server.
        LoopbackHttpServer gone([](const HttpRequestSeen&) { return HttpAnswer::noContent(); });
        deadPort = gone.port();
    }
    LoopbackHttpServer peer([](const HttpRequestSeen& r) {
        if (r.target == "/generate_204") return HttpAnswer::noContent();
        if (r.target == "/portal") return HttpAnswer::html("<html>Please log in</html>", 200);
        // Any other target lands here, so "/redirect" is answered with a 302.
        return HttpAnswer::html("<html>moved</html>", 302);
    });
    struct Case {
        std::string url;
        ReachabilityStatus expected;
    };
    // Only the 204 answer counts as connected: a 200 with a page and a 302 both mean a portal. The
    // dead port expects kNoNameResolution although its address is numeric, so that status also
    // covers a failed connection.
    const Case cases[] = {
        {peer.url("/generate_204"), ReachabilityStatus::kConnected},
        {peer.url("/portal"), ReachabilityStatus::kCaptivePortal},
        {peer.url("/redirect"), ReachabilityStatus::kCaptivePortal},
        {"http://127.0.0.1:" + std::to_string(deadPort) + "/generate_204", ReachabilityStatus::kNoNameResolution},
    };
    for (const Case& c : cases) {
        // A new checker for each case makes the status start from pending again, which the check
        // before the start relies on.
        Fixture f;
        f.checker.useHttp204Method(c.url);
        EXPECT_EQ(engine::Reachability::currentStatus(), ReachabilityStatus::kCheckPending);
        f.checker.startCheckingContinuously();
        EXPECT_TRUE(stepUntil(f.engine, [&] { return f.checker.status() != ReachabilityStatus::kCheckPending; }))
            << c.url;
        EXPECT_EQ(f.checker.status(), c.expected) << c.url;
        EXPECT_EQ(engine::Reachability::currentStatus(), c.expected);
        EXPECT_EQ((engine::Reachability::currentStatus() == ReachabilityStatus::kConnected),
                  c.expected == ReachabilityStatus::kConnected);
    }
    EXPECT_EQ(engine::Reachability::currentStatus(), ReachabilityStatus::kCheckPending);  // no checker left
}

TEST(ReachabilityChecker, StaysPendingUntilTheFirstCheckAnswers) {
    LoopbackHttpServer silent([](const HttpRequestSeen&) { return HttpAnswer::stall(); });
    Fixture f;
    f.checker.useHttp204Method(silent.url("/generate_204"));
    f.checker.startCheckingContinuously();
    // Thirty steps of 1/60 s make 0.5 s of engine time, well short of the time-out, so the status
    // must not have moved yet.
    for (int i = 0; i < 30; ++i) f.engine.step(1.0f / 60);
    EXPECT_EQ(f.checker.status(), ReachabilityStatus::kCheckPending);
    EXPECT_FALSE((engine::Reachability::currentStatus() == ReachabilityStatus::kConnected));
    // The check time-out (2 s here) ends it as no connection.
    EXPECT_TRUE(stepUntil(
        f.engine, [&] { return f.checker.status() != ReachabilityStatus::kCheckPending; }, 6.0));
    EXPECT_EQ(f.checker.status(), ReachabilityStatus::kNoNameResolution);
}

TEST(ReachabilityChecker, ChecksAgainAndNeverRunsTwoChecksAtOnce) {
    // The handler reads this flag while the test changes it, so it is atomic in case the server
    // answers on another thread.
    std::atomic<bool> portal{false};
    LoopbackHttpServer peer([&](const HttpRequestSeen&) {
        return portal ? HttpAnswer::html("<html>login</html>", 200) : HttpAnswer::noContent();
    });
    Fixture f;
    f.checker.useHttp204Method(peer.url("/generate_204"));
    f.checker.startCheckingContinuously();
    f.checker.startCheckingContinuously();  // a second watch asks again: nothing changes
    // One step is enough to send the request. Two starts must still give a single request in
    // flight.
    f.engine.step(1.0f / 60);
    EXPECT_TRUE(f.checker.checkInFlight());
    EXPECT_EQ(f.http.inFlight(), 1u);
    ASSERT_TRUE(stepUntil(f.engine, [&] { return f.checker.status() == ReachabilityStatus::kConnected; }));
    // Nothing restarts the checker after this, so the new status can only come from a repeated
    // check.
    portal = true;
    ASSERT_TRUE(stepUntil(f.engine, [&] { return f.checker.status() == ReachabilityStatus::kCaptivePortal; }));
    portal = false;
    ASSERT_TRUE(stepUntil(f.engine, [&] { return f.checker.status() == ReachabilityStatus::kConnected; }));
    // The three statuses seen in turn need at least three answers; more are fine, as a repeated
    // check may get the same answer again.
    EXPECT_GE(peer.requestCount(), 3u);
    EXPECT_LE(f.http.inFlight(), 1u);
}

TEST(ReachabilityChecker, TakesTheAddressAndTheIntervalFromTheSettingsByDefault) {
    LoopbackHttpServer peer([](const HttpRequestSeen&) { return HttpAnswer::noContent(); });
    // The settings are shared by the whole process, so a full copy is kept and put back at the
    // end.
    engine::Settings saved = engine::Settings::global();
    engine::Settings::global().set(engine::setting::kReachabilityUrl, peer.url("/from-settings"));
    {
        Fixture f;
        f.checker.startCheckingContinuously();
        EXPECT_TRUE(stepUntil(f.engine, [&] { return f.checker.status() == ReachabilityStatus::kConnected; }));
        // The test gives the checker no URL, so this target can only come from the setting.
        EXPECT_EQ(peer.requests().at(0).target, "/from-settings");
    }
    {
        // The checker the game makes: its interval is the setting's, 30 s unless set.
        engine::Engine engine;
        engine::HttpClient http{&engine, engine::HttpClient::Options{5, 5}};
        engine::ReachabilityChecker byDefault{engine, http};
        EXPECT_EQ(byDefault.options().recheckSeconds, 30.0);
        engine::Settings::global().set(engine::setting::kReachabilityRecheck, "0.2");
        // Made after the setting changed, so it picks up 0.2. The earlier checker is never started
        // and adds no requests to the count below.
        engine::ReachabilityChecker fromSettings{engine, http};
        EXPECT_EQ(fromSettings.options().recheckSeconds, 0.2);
        fromSettings.startCheckingContinuously();
        // The server has already counted the first block's requests. Two more than that means a
        // first check and at least one repeat.
        const std::size_t before = peer.requests().size();
        EXPECT_TRUE(stepUntil(engine, [&] { return peer.requests().size() >= before + 2; }));
    }
    engine::Settings::global() = saved;
}

}  // namespace
