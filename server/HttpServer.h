// The HTTP front of the service: Beast over Asio, one coroutine per connection, a few
// threads shared by all of them. An idle keep-alive client costs a suspended coroutine
// and a socket, never a thread. Work that may block runs on a pool of storage threads and
// is awaited, so a slow store never stalls the network threads.
#pragma once

#include <boost/beast/http.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/JsonValue.h"

namespace server {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// What the front knows of the client beyond its request.
struct HttpClient {
    // The peer's IP address as text; behind a proxy that HttpOptions::trustedProxies names,
    // the address that proxy says it forwarded for.
    std::string address;
};

// Runs on the storage threads and may block (the store, the disk).
using HttpHandler = std::function<HttpResponse(const HttpRequest&, const HttpClient&)>;
// Runs on a network thread and must never block: an answer that needs nothing but memory,
// or nothing to hand the request to the HttpHandler.
using QuickHandler = std::function<std::optional<HttpResponse>(const HttpRequest&)>;
// Runs on a network thread: whether the request's handler spends most of its time waiting
// for a durable commit it shares with others, so that it goes to the write threads.
using WriteRoutes = std::function<bool(const HttpRequest&)>;

// Sees every reply the front sends (its own refusals among them) and every failure it
// catches. Called on any thread, the network threads among them: it must be quick and
// must never wait for the store.
class HttpObserver {
  public:
    virtual ~HttpObserver() = default;
    // request: nothing when the request could not be read.
    virtual void replied(const HttpRequest* request, const HttpResponse& response) = 0;
    // A short kind ("connection", "handler"), never data of the request.
    virtual void failed(std::string_view kind) = 0;
};

struct HttpOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 8088;  // 0 picks a free port; see HttpServer::port()
    int threads = 4;
    // Threads that run the HttpHandler, beside the network threads: as many as the store
    // has connections, so that none waits for one.
    int storageThreads = 8;
    // Threads for the requests WriteRoutes names. Such a request holds its thread while it
    // waits for the commit, and a commit takes every request waiting then: the more writers
    // wait at once, the fewer commits the disk pays for, yet a thread that waits costs no
    // CPU. Kept apart so that waiting writers never take a read's thread. 0: they run on
    // the storage threads.
    int writeThreads = 0;
    // A request waits at most this long for a storage thread, and at most this many wait;
    // past either it gets 503 with Retry-After.
    int storageWaitMillis = 2000;
    int storageQueueLimit = 1024;
    // A request for which this gives a positive figure is answered 503 with Retry-After
    // once its handler has taken that many milliseconds (a health check that must answer
    // within a load balancer's time-out whatever the store does).
    std::function<int(const HttpRequest&)> answerWithinMillis;
    // Open connections at most, in all and from one client address; one past either is
    // closed as soon as it is accepted.
    int maxConnections = 10000;
    int maxConnectionsPerClient = 256;
    std::size_t headerLimit = 16 * 1024;
    std::size_t bodyLimit = 256 * 1024;
    // The bytes of request bodies held at once over every connection: a body is counted
    // at its declared length from its header on (a chunked one at the body limit) until
    // its request is answered, and a request whose body would pass the budget is answered
    // 503 with Retry-After before its body is read. 0: no budget.
    std::size_t bodyBudget = 256 * 1024 * 1024;
    // A request has this long to arrive in full, from its first byte to its last (a new
    // connection's first request from the accept)...
    int readTimeoutSeconds = 15;
    // ...a keep-alive connection is closed after this long without a request, shorter than
    // a request's time so that holding a connection open costs more than sending...
    int idleTimeoutSeconds = 10;
    // ...and a reply must be taken by the client within this long.
    int writeTimeoutSeconds = 15;
    // The addresses of the proxies (a load balancer) whose X-Forwarded-For is believed: for
    // a request from one of them, the client is the last address the header lists that is
    // not itself one of them. From anyone else the header is ignored, as anyone can send it.
    std::vector<std::string> trustedProxies;
    // Both set: every connection speaks TLS.
    std::string certificateFile;
    std::string privateKeyFile;
};

class HttpServer {
  public:
    HttpServer(HttpOptions options, HttpHandler handler, QuickHandler quick = {}, WriteRoutes writes = {});
    // A handler that needs nothing of the client; it too runs on the storage threads.
    HttpServer(HttpOptions options, std::function<HttpResponse(const HttpRequest&)> handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts the threads. Throws engine::Error when the address cannot be bound
    // or the certificate cannot be loaded.
    void start();
    // Set before start(); not owned, and it must outlive the server.
    void observe(HttpObserver* observer);
    // The bound port (useful after asking for port 0).
    [[nodiscard]] std::uint16_t port() const;
    // Connections open now, and requests read whose reply is not yet written.
    [[nodiscard]] int openConnections() const;
    [[nodiscard]] int requestsInFlight() const;
    // Blocks until stop() is called from elsewhere (a signal handler thread, a test).
    void wait();
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Short plain-text reply, used for refusals.
HttpResponse textResponse(const HttpRequest& request, boost::beast::http::status status, std::string text);
HttpResponse jsonResponse(const HttpRequest& request, boost::beast::http::status status, std::string json);
// The reply as compact JSON, numbers as their own text (amounts stay exact), with "<",
// ">" and DEL written as escapes.
HttpResponse jsonResponse(const HttpRequest& request, boost::beast::http::status status, const engine::JsonValue& json);
// The JSON text of a reply, as the overload above sends it.
std::string replyJson(const engine::JsonValue& json);
// 503 with Retry-After: the store is busy; the client should ask again shortly.
HttpResponse busyResponse(const HttpRequest& request);
// 503 with Retry-After: the store cannot be reached or did not answer in time.
HttpResponse unavailableResponse(const HttpRequest& request);

}  // namespace server
