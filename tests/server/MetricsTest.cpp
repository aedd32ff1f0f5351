// GET /metrics on a real front: replies by route pattern (never a path), refusals and
// errors counted from the start, the store's histograms, the gauges and the info lines,
// and nothing of a player, a client or a key in the text.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>

#include "TestSupport.h"
#include "server/Metrics.h"

using namespace servertest;

namespace {

// This id is both sent in paths and forms and searched for in the scraped text, where it must not
// turn up.
const char* kPlayer = "1700000000";

// The service behind a front that the metrics observe, as the service's main wires them.
struct MeteredService {
    // Built from the bottom up: the metrics need the service's request statistics, and the front's
    // callbacks need both. The lambdas capture this, so the object must stay where it was built;
    // its unique_ptr members and declared destructor rule out copying and moving.
    explicit MeteredService(const std::string& storeUrl, server::ServiceOptions options = {}) {
        // A key set by the caller is kept, which the rotation test relies on; otherwise the shared
        // test key is used.
        options.dynamicKey = options.dynamicKey.value_or(kTestKey);
        options.lookupMissesPerMinute = 0;
        storage = server::openStorage(storeUrl, 4);
        service = std::make_unique<server::Service>(*storage, options);
        service->start();
        metrics = std::make_unique<server::Metrics>(service->requestStats(), &server::Service::routePattern,
                                                    [this] { return service->keyGeneration(); });
        // Port 0 lets the system pick a free port, so the real one is known from http->port() once
        // the front has started.
        server::HttpOptions o;
        o.port = 0;
        o.threads = 2;
        http = std::make_unique<server::HttpServer>(
            o, [this](const server::HttpRequest& r, const server::HttpClient& c) { return service->handle(r, c); },
            [this](const server::HttpRequest& r) {
                // The metrics are asked first; a request they have no reply for falls through to
                // the service's own quick answers.
                if (auto reply = metrics->answer(r)) return reply;
                return service->quickAnswer(r);
            },
            &server::Service::waitsForCommit);
        // Both links are made before the front starts, so even the first request is observed.
        http->observe(metrics.get());
        metrics->watch(http.get());
        http->start();
    }
    // The front is stopped and waited for while the service and the metrics still exist, since its
    // callbacks use them.
    ~MeteredService() {
        http->stop();
        http->wait();
    }
    std::string scrape() {
        auto r = request(http->port(), "GET", "/metrics");
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.contentType, "text/plain; version=0.0.4; charset=utf-8");
        return r.body;
    }
    Reply ask(const std::string& method, const std::string& target, const std::string& body = "") {
        return request(http->port(), method, target, body);
    }

    // Members are destroyed in reverse order, so the front goes first and the storage, which the
    // service refers to, goes last.
    std::unique_ptr<server::Storage> storage;
    std::unique_ptr<server::Service> service;
    std::unique_ptr<server::Metrics> metrics;
    std::unique_ptr<server::HttpServer> http;
};

// The value of the sample whose name and labels are exactly these; -1 when absent.
double sample(const std::string& text, const std::string& series) {
    // The trailing space ends the match at the full series, and the check below wants it at the
    // start of a line. A longer name that contains this one, or a "# TYPE" line, is therefore
    // passed over.
    const std::string prefix = series + " ";
    for (std::size_t at = 0; (at = text.find(prefix, at)) != std::string::npos; at += prefix.size())
        if (at == 0 || text[at - 1] == '\n') return std::stod(text.substr(at + prefix.size()));
    // Counts are not negative, so a missing series fails a comparison with 1 as well as a check
    // for more than 0.
    return -1;
}

// The label order matters, because sample() compares the series as plain text.
std::string replies(const std::string& route, const std::string& method, int status) {
    return "fizzmarrow_http_replies_total{route=\"" + route + "\",method=\"" + method + "\",status=\"" +
           std::to_string(status) + "\"}";
}

TEST(Metrics, CountsRepliesByRoutePatternAndKeepsCountingAfterTheStoreFlush) {
    TempDir dir;
    MeteredService s("sqlite://" + (dir.path / "service.db").string());
    EXPECT_EQ(s.ask("GET", "/stats").status, 200);
    EXPECT_EQ(s.ask("GET", std::string("/withdraws/") + kPlayer + "/Fizzmarrow").status, 200);
    // A path that matches no route is counted under "(none)", so made-up paths add no new series.
    EXPECT_EQ(s.ask("GET", "/no/such/place").status, 404);
    EXPECT_EQ(s.ask("POST", "/withdraws/", "game=&unityId=" + std::string(kPlayer)).status, 422);
    // An unknown method is counted as "OTHER", which keeps text chosen by the client out of the
    // labels.
    EXPECT_EQ(s.ask("BREW", "/stats").status, 405);
    EXPECT_EQ(s.ask("POST", "/metrics").status, 405);

    std::string text = s.scrape();
    EXPECT_EQ(sample(text, replies("/stats", "GET", 200)), 1) << text;
    EXPECT_EQ(sample(text, replies("/withdraws/{id}/{game}", "GET", 200)), 1) << text;
    EXPECT_EQ(sample(text, replies("(none)", "GET", 404)), 1) << text;
    EXPECT_EQ(sample(text, replies("/withdraws/", "POST", 422)), 1) << text;
    EXPECT_EQ(sample(text, replies("/stats", "OTHER", 405)), 1) << text;
    EXPECT_EQ(sample(text, replies("/metrics", "POST", 405)), 1) << text;
    EXPECT_EQ(sample(text,
                     "fizzmarrow_http_refusals_total{status=\"422\",reason=\"The game name is missing or not "
                     "valid.\"}"),
              1)
        << text;
    // A path's identifier, the client's own method name and its address never show.
    for (const char* secret : {kPlayer, "/no/such", "BREW", "127.0.0.1", kTestKey})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;

    // The store's totals take the counts away; the scrape's keep growing.
    s.service->flushStats();
    // One such request came before the flush and one comes after it, so the scrape must show 2; a
    // counter emptied by the flush would show 1.
    EXPECT_EQ(s.ask("GET", std::string("/withdraws/") + kPlayer + "/Fizzmarrow").status, 200);
    text = s.scrape();
    EXPECT_EQ(sample(text, replies("/withdraws/{id}/{game}", "GET", 200)), 2) << text;
    // A scrape is counted after its text is written: the second one shows the first but not
    // itself.
    EXPECT_EQ(sample(text, replies("/metrics", "GET", 200)), 1) << text;
    // Two GETs and the first scrape were answered 200 before the flush. The later GET and scrape
    // have not been flushed, so the store still holds 3.
    EXPECT_EQ(s.storage->counts()["status 200"], 3);
}

TEST(Metrics, HistogramsGaugesAndInfoLines) {
    TempDir dir;
    MeteredService s("sqlite://" + (dir.path / "service.db").string());
    fund(*s.storage, kPlayer);  // the service pays what its ledger holds
    // Taken as a baseline, so the check below does not depend on what starting and funding have
    // already recorded.
    const double commitsBefore = sample(s.scrape(), "fizzmarrow_group_commit_requests_count");
    auto r = s.ask("POST", "/withdraws/",
                   form({{"game", "Fizzmarrow"},
                         {"network", "LTC"},
                         {"walletAddress", "LZx9vUQzq4tYxJ7pWkcR2mN8bH3sD5fG6a"},
                         {"email", "player@example.com"},
                         {"unityId", kPlayer},
                         {"weiRequested", "0.002"},
                         {"playerPrefsOnRequest", snapshotWithBalance("LTC", "0.0025")}}));
    ASSERT_EQ(r.status, 201) << r.body;
    const std::string text = s.scrape();
    EXPECT_EQ(sample(text, "fizzmarrow_group_commit_requests_count"), commitsBefore + 1) << text;
    EXPECT_GT(sample(text, "fizzmarrow_store_call_seconds_count"), 0);
    EXPECT_GT(sample(text, "fizzmarrow_store_call_seconds_sum"), 0);
    // Buckets are cumulative and end at the count.
    for (const std::string name : {"fizzmarrow_store_call_seconds", "fizzmarrow_group_commit_requests"}) {
        // Captures the bucket's upper bound, "+Inf" included, and its count. The names hold only
        // letters and underscores, so they need no escaping in the pattern.
        std::regex bucket(name + R"re(_bucket\{le="([^"]+)"\} (\d+))re");
        double last = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), bucket); it != std::sregex_iterator(); ++it) {
            const double n = std::stod((*it)[2]);
            EXPECT_GE(n, last) << name << " le=" << (*it)[1];
            last = n;
        }
        // The last bucket has no upper bound, so it must hold every observation. If no store call
        // bucket matched, last would stay 0 and differ from the count already found to be above 0.
        EXPECT_EQ(last, sample(text, name + "_count")) << name;
    }
    // The scrape itself is in flight, on its own connection.
    EXPECT_GE(sample(text, "fizzmarrow_http_requests_in_flight"), 1) << text;
    // At least 1 rather than exactly 1, as a connection from an earlier request may still be
    // closing.
    EXPECT_GE(sample(text, "fizzmarrow_http_open_connections"), 1) << text;
    EXPECT_EQ(sample(text, "fizzmarrow_build_info{version=\"" + std::string(engine::build::kVersion) + "\"}"), 1);
    EXPECT_EQ(sample(text, "fizzmarrow_cipher_key_info{generation=\"1\"}"), 1) << text;
    // Only the start of the wallet address is searched for, so a shortened address would be caught
    // too.
    for (const char* secret : {"player@example.com", "LZx9vUQzq4"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST(Metrics, KeyGenerationCountsRotations) {
    TempDir dir;
    // Both services open this same file. The first sits in its own block, so it has stored its key
    // and shut down before the second starts.
    const std::string url = "sqlite://" + (dir.path / "service.db").string();
    { MeteredService first(url); }
    server::ServiceOptions rotate;
    rotate.dynamicKey = "THE_SECOND_KEY_OF_THE_STORE";
    // With a different key and this flag, the second start moves the store from generation 1 to 2.
    rotate.rotateKey = true;
    MeteredService second(url, rotate);
    const std::string text = second.scrape();
    EXPECT_EQ(sample(text, "fizzmarrow_cipher_key_info{generation=\"2\"}"), 1) << text;
    EXPECT_EQ(text.find("THE_SECOND_KEY"), std::string::npos);
    EXPECT_EQ(text.find(kTestKey), std::string::npos);
}

}  // namespace
