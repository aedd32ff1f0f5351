/*
 * Runs both watch components against loopback servers and checks that adding one to a scene starts
 * the reachability check and leads to the right status. The address to check comes from the global
 * settings, so it is set before the checker is made and put back afterwards.
 */
#include <gtest/gtest.h>

#include "game/backend/DetectorConexion.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/services/ReachabilityChecker.h"
#include "support/LoopbackHttpServer.h"

namespace {

using engine::ReachabilityStatus;
using testsupport::HttpAnswer;
using testsupport::HttpRequestSeen;
using testsupport::LoopbackHttpServer;
using testsupport::stepUntil;

// The peer's answer decides the outcome, so one body serves both components and both statuses.
template <typename Watch>
void watchStartsCheckingAgainst(LoopbackHttpServer& peer, ReachabilityStatus expected) {
    // The settings are shared by the whole process; without this copy later tests would keep
    // asking this peer.
    engine::Settings saved = engine::Settings::global();
    engine::Settings::global().set(engine::setting::kReachabilityUrl, peer.url("/generate_204"));
    {
        engine::Engine e;
        engine::HttpClient http(&e);
        engine::ReachabilityChecker checker(e, http, {0.5, 2, 2});
        e.createObject("watch").addComponent<Watch>();
        e.step(1.0f / 60);
        EXPECT_TRUE(checker.checking());
        EXPECT_FALSE(
            (engine::Reachability::currentStatus() == ReachabilityStatus::kConnected));  // nothing has answered yet
        e.createObject("second watch").addComponent<Watch>();
        // The second watch joins the check under way: one request in flight, not two.
        EXPECT_EQ(http.inFlight(), 1u);
        EXPECT_TRUE(stepUntil(e, [&] { return checker.status() == expected; }));
    }
    engine::Settings::global() = saved;
}

// An empty 204 means connected. A 200 with a page means that something in between answered, as a
// sign-in portal does.
TEST(DetectorConexion, BothWatchesStartTheNoContentCheck) {
    LoopbackHttpServer online([](const HttpRequestSeen&) { return HttpAnswer::noContent(); });
    LoopbackHttpServer portal([](const HttpRequestSeen&) { return HttpAnswer::html("<html>Sign in</html>", 200); });
    watchStartsCheckingAgainst<DetectorConexion>(online, ReachabilityStatus::kConnected);
    watchStartsCheckingAgainst<DetectorConexionV2>(portal, ReachabilityStatus::kCaptivePortal);
    EXPECT_EQ(online.requests().at(0).target, "/generate_204");
}

// With no checker made, the watch logs an error and the status stays other than connected.
TEST(DetectorConexion, WithoutACheckerItLogsAndTheGameGoesOn) {
    engine::Log::clear();
    engine::Engine e;
    e.createObject("watch").addComponent<DetectorConexion>();
    e.step(1.0f / 60);
    EXPECT_TRUE(engine::Log::contains("ERROR no reachability checker"));
    EXPECT_FALSE((engine::Reachability::currentStatus() == ReachabilityStatus::kConnected));
}

}  // namespace
