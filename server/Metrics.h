// The service's figures for a Prometheus scraper at GET /metrics, in the text exposition
// format: replies by route pattern and status, refusals by reason, errors by kind, the
// store's call latency and group commit sizes, open connections and requests in flight,
// and the build and the cipher key's generation as info. Every counter counts from the
// start of the process, as the format expects (the store's totals over every instance
// and restart stay `admin stats`).
//
// Nothing in it names a player, an address, an amount or a secret: a route is its
// pattern ("/withdraws/{id}/{game}"), never the path; a refusal's reason has every number
// written as N and quotes nothing the client sent; the key is told by its generation.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "server/HttpServer.h"
#include "server/RequestStats.h"

namespace server {

class Metrics final : public HttpObserver {
  public:
    // The pattern of the route that serves a request; empty for an address nobody serves.
    // It must return views of strings that live as long as the process (the route tables').
    using RouteOf = std::function<std::string_view(const HttpRequest&)>;
    // stats: the service's own counts; every reply and failure goes on to them.
    // keyGeneration: how many cipher keys the store has had in force, this one included.
    Metrics(RequestStats& stats, RouteOf routeOf, std::function<std::size_t()> keyGeneration);

    // Any thread: a reply costs the route's match and a short lock of a few threads' own.
    void replied(const HttpRequest* request, const HttpResponse& response) override;
    void failed(std::string_view kind) override;

    // The front whose connections and requests in flight the scrape shows (not owned;
    // it must outlive this, or be unset before it goes).
    void watch(const HttpServer* front) { front_ = front; }

    // The whole exposition, as a scrape gets it.
    [[nodiscard]] std::string text() const;
    // The reply to GET or HEAD /metrics (405 to another method there); nothing for every
    // other address. From memory alone, so it may run on a network thread.
    [[nodiscard]] std::optional<HttpResponse> answer(const HttpRequest& request) const;

    static constexpr std::string_view kPath = "/metrics";

  private:
    // route pattern (or a stand-in), method, status
    using Key = std::tuple<std::string_view, int, unsigned>;
    static constexpr std::size_t kShards = 16;
    struct alignas(64) Shard {
        std::mutex mutex;
        std::map<Key, std::uint64_t> replies;
    };

    RequestStats& stats_;
    RouteOf routeOf_;
    std::function<std::size_t()> keyGeneration_;
    const HttpServer* front_ = nullptr;
    mutable std::array<Shard, kShards> shards_;
};

}  // namespace server
