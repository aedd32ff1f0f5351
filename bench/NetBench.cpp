// The cost of the HTTP client's per-frame poll with three requests under way: the
// frame pays it every time, so it must stay far below a frame's budget (< 50 µs).
#include <benchmark/benchmark.h>

#include "platform/net/HttpClient.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

void BM_PollThreeRequestsUnderWay(benchmark::State& state) {
    // The peer takes the requests and then says nothing, so they stay open.
    testsupport::LoopbackHttpServer peer(
        [](const testsupport::HttpRequestSeen&) { return testsupport::HttpAnswer::stall(); });
    engine::HttpClient http(nullptr, engine::HttpClient::Options{30, 600});
    std::vector<engine::Pending<engine::HttpResult>> pending;
    for (int i = 0; i < 3; ++i) pending.push_back(http.get(peer.url("/stats")));
    // Let the connections open and the requests go out before measuring.
    for (int i = 0; i < 200 && peer.requestCount() < 3; ++i) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (peer.requestCount() < 3) state.SkipWithError("the requests did not reach the peer");
    for (auto _ : state) {
        http.poll();
    }
    if (http.inFlight() != 3) state.SkipWithError("a request ended during the run");
}
BENCHMARK(BM_PollThreeRequestsUnderWay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
