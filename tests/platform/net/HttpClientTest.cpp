/*
 * Runs the HTTP client against small servers on the loopback interface, awaiting requests in a
 * routine while frames are stepped. The fixture holds an engine and a client, and its await()
 * returns the result, or an empty optional if none came within the time limit. Most checks turn on
 * one distinction: an answer with any status is a reply, while a transport failure carries a kind
 * and an error text. The rest cover form encoding, extra headers, stalled peers, clients or
 * routines that end with a request open, and options read from settings.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/net/HttpClient.h"
#include "support/LoopbackHttpServer.h"

namespace {

using engine::HttpFailure;
using engine::HttpResult;
using testsupport::HttpAnswer;
using testsupport::HttpRequestSeen;
using testsupport::LoopbackHttpServer;
using testsupport::stepUntil;

class HttpClientTest : public ::testing::Test {
  protected:
    engine::Engine engine;
    // Declared after the engine whose address it takes, so it is built later and destroyed first.
    engine::HttpClient http{&engine, engine::HttpClient::Options{5, 5}};

    // Awaits a request in a routine, as game code does, and keeps what came back.
    std::optional<HttpResult> await(engine::Pending<HttpResult> pending, double seconds = 5.0) {
        // Still empty on return means that the time limit passed; a request that failed gives a
        // value whose transportFailed() is true. Callers therefore check the optional before they
        // look inside.
        std::optional<HttpResult> out;
        auto& owner = engine.createObject("requester");
        // The lambda is a temporary that is gone after this statement while the coroutine lives
        // on, so everything it needs is passed as a parameter and nothing is captured.
        engine.startRoutine(owner, [](engine::Pending<HttpResult> p, std::optional<HttpResult>& o) -> engine::Routine {
            o = co_await p;
        }(pending, out));
        stepUntil(
            engine, [&] { return out.has_value(); }, seconds);
        return out;
    }
};

TEST_F(HttpClientTest, GetReturnsStatusAndBodyThroughTheFrame) {
    // Echoes the target, so the body shows that the query string reached the server unchanged.
    LoopbackHttpServer server(
        [](const HttpRequestSeen& r) { return HttpAnswer::json("{\"path\":\"" + r.target + "\"}"); });
    auto result = await(http.get(server.url("/stats?x=1")));
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->isReply()) << result->error;
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, "{\"path\":\"/stats?x=1\"}");
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    // By the time the awaiting routine has its result, the client no longer counts the request as
    // open.
    EXPECT_EQ(http.inFlight(), 0u);
}

TEST_F(HttpClientTest, PostSendsAUrlEncodedFormInFieldOrder) {
    LoopbackHttpServer server([](const HttpRequestSeen&) { return HttpAnswer::json("{}"); });
    std::string big(3000, 'x');  // large enough that libcurl would ask for 100-continue
    // "zeta" before "alpha" would expose a form that sorts its fields. The other entries need
    // escaping: a space becomes %20 and not "+", "&" becomes %26, and names are encoded byte by
    // byte as UTF-8, like values.
    engine::HttpForm form{{"zeta", "1"}, {"alpha", "a b&c"}, {"\xC3\xBC", "\xE2\x82\xAC"}, {"big", big}};
    auto result = await(http.postForm(server.url("/withdraws/"), form));
    ASSERT_TRUE(result && result->isReply()) << (result ? result->error : "no result");
    auto seen = server.requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/withdraws/");
    EXPECT_EQ(seen.body, "zeta=1&alpha=a%20b%26c&%C3%BC=%E2%82%AC&big=" + big);
    EXPECT_NE(seen.headers.find("application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_EQ(seen.headers.find("Expect:"), std::string::npos);
}

TEST_F(HttpClientTest, ExtraHeadersGoWithGetAndPostAndABrokenOneSendsNothing) {
    LoopbackHttpServer server([](const HttpRequestSeen&) { return HttpAnswer::json("{}"); });
    const engine::HttpHeaders secret{{"X-Fizzmarrow-Secret", "ab12"}};
    auto got = await(http.get(server.url("/a"), secret));
    auto posted = await(http.postForm(server.url("/b"), {{"k", "v"}}, secret));
    ASSERT_TRUE(got && got->isReply() && posted && posted->isReply());
    for (const HttpRequestSeen& seen : server.requests()) {
        // The leading line break ties the match to the start of a header line, so the name can't
        // be found in the middle of another one.
        EXPECT_NE(seen.headers.find("\r\nX-Fizzmarrow-Secret: ab12"), std::string::npos) << seen.headers;
    }
    EXPECT_EQ(server.requests().at(1).body, "k=v");

    // A value or a name that could start a header line of its own.
    for (const engine::HttpHeaders& bad :
         {engine::HttpHeaders{{"X-A", "1\r\nX-Injected: 1"}}, engine::HttpHeaders{{"X-A: 1\r\nX-B", "2"}},
          engine::HttpHeaders{{"", "1"}}}) {
        // The refusal arrives as an ordinary result with a transport failure, so callers need no
        // separate path for bad headers.
        auto refused = await(http.get(server.url("/c"), bad));
        ASSERT_TRUE(refused);
        EXPECT_TRUE(refused->transportFailed());
    }
    // Still only /a and /b: the three refused requests never reached the server.
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(HttpClientTest, AnErrorStatusIsAReplyNotAFailure) {
    LoopbackHttpServer server(
        [](const HttpRequestSeen&) { return HttpAnswer::html("<html><body>Bad gateway</body></html>", 502); });
    auto result = await(http.get(server.url("/stats")));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isReply());
    EXPECT_EQ(result->status, 502);
    EXPECT_EQ(result->body, "<html><body>Bad gateway</body></html>");
}

TEST_F(HttpClientTest, TransportFailuresCarryTheirText) {
    int deadPort = 0;
    {
        // Started only to obtain a port number; once this scope ends nothing of this server
        // listens there, so connecting fails.
        LoopbackHttpServer gone([](const HttpRequestSeen&) { return HttpAnswer::noContent(); });
        deadPort = gone.port();
    }
    // Accepts the connection and closes it without an answer, which must be reported differently
    // from a connection that was never made.
    LoopbackHttpServer closing([](const HttpRequestSeen&) { return HttpAnswer::close(); });
    struct Case {
        std::string url;
        HttpFailure kind;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(deadPort) + "/stats", HttpFailure::kConnect},
        {closing.url("/stats"), HttpFailure::kOther},
        {"file:///etc/hostname", HttpFailure::kOther},
        {"not an address", HttpFailure::kOther},
    };
    // The file address must fail as well, so a local path can't be read through the client, and
    // text that isn't an address ends as a result and not as an exception.
    for (const Case& c : cases) {
        auto result = await(http.get(c.url));
        ASSERT_TRUE(result) << c.url;
        EXPECT_TRUE(result->transportFailed()) << c.url;
        EXPECT_EQ(result->failure, c.kind) << c.url << ": " << result->error;
        EXPECT_FALSE(result->error.empty()) << c.url;
    }
}

TEST_F(HttpClientTest, AStalledPeerEndsAsATransportFailureWithinTheGuard) {
    // Shortens the second limit to 1 s, so that the time-out comes well inside the 4 s checked
    // below.
    http.setOptions({5, 1});
    LoopbackHttpServer silent([](const HttpRequestSeen& r) {
        // A peer can fall silent before sending anything or after its headers, and a guard that
        // stopped watching at the first byte would miss the second case.
        return r.target == "/headers" ? HttpAnswer::stallAfterHeaders() : HttpAnswer::stall();
    });
    for (const char* path : {"/nothing", "/headers"}) {
        auto started = std::chrono::steady_clock::now();
        // The waiting limit is longer than the 4 s bound, so a guard that is merely late is told
        // apart from one that never fires.
        auto result = await(http.get(silent.url(path)), 10.0);
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ASSERT_TRUE(result) << path << " still open after 10 s";
        EXPECT_TRUE(result->transportFailed()) << path;
        EXPECT_EQ(result->failure, HttpFailure::kTimeout) << path << ": " << result->error;
        EXPECT_LT(took, 4.0) << path;
    }
}

TEST_F(HttpClientTest, ShuttingDownResolvesWhatIsStillInFlight) {
    LoopbackHttpServer silent([](const HttpRequestSeen&) { return HttpAnswer::stall(); });
    // Lives outside the block so that it can be read after the client that made it is gone.
    std::optional<engine::Pending<HttpResult>> pending;
    {
        engine::HttpClient other(&engine);
        pending = other.get(silent.url("/x"));
        EXPECT_EQ(engine::HttpClient::currentOrNull(), &other);
    }
    // The newest client was the current one, and its destruction has to hand the place back to the
    // fixture's client.
    EXPECT_EQ(engine::HttpClient::currentOrNull(), &http);
    // No frame is stepped in between, so the pending result must have been resolved by the
    // client's destruction itself.
    ASSERT_TRUE(pending->ready());
    EXPECT_TRUE(pending->value().transportFailed());
}

TEST_F(HttpClientTest, ARoutineEndedMidRequestLeavesTheClientSound) {
    LoopbackHttpServer slow([](const HttpRequestSeen&) {
        // The delay keeps the request open while its owner is destroyed, so the answer arrives
        // with no routine left to take it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return HttpAnswer::json("late");
    });
    auto& owner = engine.createObject("short-lived");
    bool resumed = false;
    engine.startRoutine(owner, [](engine::Pending<HttpResult> p, bool& r) -> engine::Routine {
        co_await p;
        r = true;
    }(http.get(slow.url("/")), resumed));
    engine.destroy(owner);
    // Frames go on until the late answer has been dealt with; only then does an unset `resumed`
    // prove anything.
    EXPECT_TRUE(stepUntil(engine, [&] { return http.inFlight() == 0; }));
    EXPECT_FALSE(resumed);
}

TEST(HttpClientOptions, ComeFromTheSettingsWithSaneFloors) {
    engine::Settings s;
    s.set(engine::setting::kHttpConnectTimeout, "12.5");
    s.set(engine::setting::kHttpStallTimeout, "7");
    auto o = engine::HttpClient::optionsFromSettings(s);
    EXPECT_DOUBLE_EQ(o.connectTimeoutSeconds, 12.5);
    EXPECT_EQ(o.stallTimeoutSeconds, 7);
    // Zero and text that isn't a number are both replaced by 30 and 60, the values the build's own
    // settings give, so neither can switch a limit off.
    s.set(engine::setting::kHttpConnectTimeout, "0");
    s.set(engine::setting::kHttpStallTimeout, "soon");
    o = engine::HttpClient::optionsFromSettings(s);
    EXPECT_DOUBLE_EQ(o.connectTimeoutSeconds, 30);
    EXPECT_EQ(o.stallTimeoutSeconds, 60);
    auto defaults = engine::HttpClient::optionsFromSettings(engine::Settings::fromBuild());
    EXPECT_DOUBLE_EQ(defaults.connectTimeoutSeconds, 30);
    EXPECT_EQ(defaults.stallTimeoutSeconds, 60);
}

}  // namespace
