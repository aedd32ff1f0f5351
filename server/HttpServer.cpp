#include "server/HttpServer.h"

#include <fcntl.h>
#include <malloc.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/base/Error.h"
#include "server/ErrorLog.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr auto kAsTuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kChunkExtensionLimit = 256;
constexpr std::size_t kBufferSlack = 4096;
constexpr int kAcceptPauseMillis = 100;
// After a burst of bodies this large has been let go, the allocator is asked to hand its
// free pages back: it keeps them otherwise, and a service that once held a gigabyte of
// bodies would go on holding it.
constexpr std::size_t kTrimAfterBodies = 64 * 1024 * 1024;
// Asked of the kernel for each connection's send and receive buffers (Linux doubles it for
// its bookkeeping): a 256 KB body still arrives in two windows.
constexpr int kSocketBuffer = 64 * 1024;

// One line per failure, its kind only: the message of a parser or TLS error holds no
// request data, and nothing else is written.
void logConnectionError(const char* what) { ErrorLog::write(std::string("error kind=connection: ") + what); }

// A handler's failure that reached the front: its kind and the method alone, as the
// reason may hold stored data and the path a player's identifier.
void logHandlerError(const char* kind, const HttpRequest& request) {
    ErrorLog::write(std::string("error kind=") + kind + " route=" + std::string(request.method_string()) +
                    " (unknown)");
}

// Empty lines a client may send before a request line (some send a CRLF after a body);
// more are not a request.
constexpr int kLeadingEmptyLines = 4;
constexpr std::size_t kFirstRead = 4096;

// Why the header's framing must not be trusted, as a status and the text that says it; a
// request it names is answered and its connection closed, as the bytes after it cannot
// be told apart from a next request (the smuggling of one request inside another).
struct FramingFault {
    http::status status;
    const char* text;
};

// What a Host value may hold: a name or address and a port (no blank, which is what an
// obsolete folded line leaves, no user part, no path).
bool isHostValue(std::string_view host) {
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::string_view("-._~!$&'()*+,;=:[]%").find(c) != std::string_view::npos;
    });
}

std::optional<FramingFault> framingFault(const http::request_parser<http::string_body>& parser) {
    const auto& header = parser.get();
    // The codings of every Transfer-Encoding line, in order: chunked must be the last
    // and the only one, since this service decodes no other.
    std::vector<std::string> codings;
    for (auto it = header.find(http::field::transfer_encoding);
         it != header.end() && it->name() == http::field::transfer_encoding; ++it) {
        for (auto coding : http::token_list{it->value()}) codings.emplace_back(coding);
    }
    if (!codings.empty()) {
        const auto chunked = std::count_if(codings.begin(), codings.end(),
                                           [](const std::string& c) { return beast::iequals(c, "chunked"); });
        if (!parser.chunked() || !beast::iequals(codings.back(), "chunked") || chunked != 1)
            return FramingFault{http::status::bad_request, "The request's length cannot be told."};
        if (codings.size() > 1)
            return FramingFault{http::status::not_implemented, "Only the chunked transfer coding is understood."};
    }
    if (header.count(http::field::host) > 1)
        return FramingFault{http::status::bad_request, "The request has more than one Host header."};
    if (auto host = header.find(http::field::host); host != header.end() && !isHostValue(host->value()))
        return FramingFault{http::status::bad_request, "The request's Host header is not valid."};
    if (header.version() >= 11 && header.find(http::field::host) == header.end())
        return FramingFault{http::status::bad_request, "The request has no Host header."};
    return std::nullopt;
}

// A target in absolute form ("http://host/path?query"), which a client must be able to
// send, becomes the path and query this service routes on, and its authority the Host.
void takeAbsoluteForm(HttpRequest& request) {
    std::string_view target = request.target();
    const auto scheme = target.find("://");
    if (scheme == std::string_view::npos || target.empty() || target.front() == '/') return;
    std::string_view name = target.substr(0, scheme);
    if (!beast::iequals(name, "http") && !beast::iequals(name, "https")) return;
    std::string_view rest = target.substr(scheme + 3);
    const auto pathAt = rest.find_first_of("/?");
    std::string authority(rest.substr(0, pathAt));
    std::string path(pathAt == std::string_view::npos ? std::string_view("/") : rest.substr(pathAt));
    if (path.front() == '?') path.insert(path.begin(), '/');
    request.target(path);
    if (!authority.empty() && isHostValue(authority)) request.set(http::field::host, authority);
}

// Each thread keeps to one slot of a sharded counter, dealt out in turn.
std::size_t slotOfThisThread(std::size_t slots) {
    static std::atomic<std::size_t> next{0};
    thread_local const std::size_t mine = next.fetch_add(1, std::memory_order_relaxed) % slots;
    return mine;
}

bool isTrusted(const std::vector<std::string>& proxies, std::string_view address) {
    return std::find(proxies.begin(), proxies.end(), address) != proxies.end();
}

// The client a trusted proxy forwarded for: X-Forwarded-For read from its end, past the
// trusted proxies themselves; anything that is not an address leaves the peer's own.
std::string forwardedFor(const HttpRequest& request, const std::string& peer, const std::vector<std::string>& proxies) {
    if (proxies.empty() || !isTrusted(proxies, peer)) return peer;
    std::vector<std::string> hops;
    for (auto it = request.find("X-Forwarded-For");
         it != request.end() && beast::iequals(it->name_string(), "X-Forwarded-For"); ++it) {
        std::string_view list = it->value();
        for (std::size_t start = 0; start <= list.size();) {
            std::size_t end = std::min(list.find(',', start), list.size());
            std::string_view hop = list.substr(start, end - start);
            while (!hop.empty() && (hop.front() == ' ' || hop.front() == '\t')) hop.remove_prefix(1);
            while (!hop.empty() && (hop.back() == ' ' || hop.back() == '\t')) hop.remove_suffix(1);
            hops.emplace_back(hop);
            start = end + 1;
        }
    }
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        beast::error_code ec;
        auto address = asio::ip::make_address(*hop, ec);
        if (ec) return peer;
        std::string text = address.to_string();
        if (!isTrusted(proxies, text)) return text;
    }
    return peer;
}

HttpResponse makeResponse(const HttpRequest& request, http::status status, std::string body,
                          std::string_view contentType) {
    HttpResponse response{status, request.version()};
    response.set(http::field::content_type, contentType);
    response.set(http::field::cache_control, "no-store");
    response.keep_alive(request.keep_alive());
    response.body() = std::move(body);
    response.prepare_payload();
    return response;
}

}  // namespace

HttpResponse textResponse(const HttpRequest& request, http::status status, std::string text) {
    return makeResponse(request, status, std::move(text), "text/plain; charset=utf-8");
}

HttpResponse jsonResponse(const HttpRequest& request, http::status status, std::string json) {
    return makeResponse(request, status, std::move(json), "application/json; charset=utf-8");
}

std::string replyJson(const engine::JsonValue& json) {
    // Those bytes occur only inside strings, so escaping them keeps the text's meaning,
    // and a reply pasted into a page can never close a tag.
    std::string out;
    for (char c : json.dump()) {
        if (c == '<')
            out += "\\u003c";
        else if (c == '>')
            out += "\\u003e";
        else if (c == 0x7f)
            out += "\\u007f";
        else
            out += c;
    }
    return out;
}

HttpResponse jsonResponse(const HttpRequest& request, http::status status, const engine::JsonValue& json) {
    return jsonResponse(request, status, replyJson(json));
}

HttpResponse busyResponse(const HttpRequest& request) {
    auto response =
        textResponse(request, http::status::service_unavailable, "The service is busy. Please try again in a moment.");
    response.set(http::field::retry_after, "1");
    return response;
}

HttpResponse unavailableResponse(const HttpRequest& request) {
    auto response = textResponse(request, http::status::service_unavailable,
                                 "The service cannot reach its store for now. Please try again shortly.");
    response.set(http::field::retry_after, "5");
    return response;
}

struct HttpServer::Impl {
    HttpOptions options;
    HttpHandler handler;
    QuickHandler quick;
    WriteRoutes writeRoutes;
    HttpObserver* observer = nullptr;
    // One event loop a thread, each with its own listening socket on the same port
    // (SO_REUSEPORT): the kernel spreads new connections over them, and no loop's
    // queue is shared between threads, so no lock is taken per request.
    std::vector<std::unique_ptr<asio::io_context>> loops;
    std::optional<asio::ssl::context> tls;
    std::vector<std::unique_ptr<tcp::acceptor>> acceptors;
    std::vector<std::thread> threads;
    std::uint16_t boundPort = 0;
    // Declared after the loops so that they are joined before the loops go.
    std::unique_ptr<asio::thread_pool> storage;
    std::unique_ptr<asio::thread_pool> writes;
    std::atomic<int> waiting{0};
    // Requests read and not yet answered, a counter per few threads (summed when read):
    // one counter that every network thread wrote twice a request would be a cache line
    // they all fight over. A request may end on another thread than it began; the sum holds.
    struct alignas(64) InFlightSlot {
        std::atomic<int> count{0};
    };
    static constexpr std::size_t kInFlightSlots = 16;
    std::array<InFlightSlot, kInFlightSlots> inFlight{};
    // The bodies of the requests read and not yet answered (HttpOptions::bodyBudget), and
    // the most they came to since the allocator was last asked to give pages back.
    std::atomic<std::size_t> bodiesHeld{0};
    std::atomic<std::size_t> bodiesPeak{0};
    mutable std::mutex connectionsMutex;
    int openConnections = 0;
    std::unordered_map<std::string, int> perClient;

    Impl(HttpOptions o, HttpHandler h, QuickHandler q, WriteRoutes w)
        : options(std::move(o)), handler(std::move(h)), quick(std::move(q)), writeRoutes(std::move(w)) {}

    HttpResponse handle(const HttpRequest& request, const HttpClient& client) {
        try {
            return handler(request, client);
        } catch (...) {
            // The reason may hold stored data; the reply stays generic.
            return failure(request, "handler");
        }
    }

    HttpResponse failure(const HttpRequest& request, const char* kind) {
        logHandlerError(kind, request);
        failed(kind);
        return textResponse(request, http::status::internal_server_error, "The service failed on this request.");
    }

    void failed(const char* kind) {
        if (observer) observer->failed(kind);
    }

    // A request's share of the body budget, given back when the request is done with.
    class BodyShare {
      public:
        explicit BodyShare(Impl& impl) : impl_(impl) {}
        ~BodyShare() {
            if (bytes_ != 0) impl_.giveBack(bytes_);
        }
        BodyShare(const BodyShare&) = delete;
        BodyShare& operator=(const BodyShare&) = delete;
        // False (and nothing taken) when the budget has no room for it.
        bool take(std::size_t bytes) {
            if (!impl_.takeBodies(bytes)) return false;
            bytes_ = bytes;
            return true;
        }

      private:
        Impl& impl_;
        std::size_t bytes_ = 0;
    };

    bool takeBodies(std::size_t bytes) {
        if (options.bodyBudget == 0) return true;
        std::size_t held = bodiesHeld.load(std::memory_order_relaxed);
        do {
            if (bytes > options.bodyBudget - std::min(held, options.bodyBudget)) return false;
        } while (!bodiesHeld.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
        std::size_t peak = bodiesPeak.load(std::memory_order_relaxed);
        while (held + bytes > peak &&
               !bodiesPeak.compare_exchange_weak(peak, held + bytes, std::memory_order_relaxed)) {
        }
        return true;
    }

    void giveBack(std::size_t bytes) {
        const std::size_t left = bodiesHeld.fetch_sub(bytes, std::memory_order_relaxed) - bytes;
        std::size_t peak = bodiesPeak.load(std::memory_order_relaxed);
        // Once a large burst is nearly all let go: one caller wins the peak and trims, on a
        // storage thread, as trimming a heap of a gigabyte takes a while.
        if (peak >= kTrimAfterBodies && left <= peak / 8 &&
            bodiesPeak.compare_exchange_strong(peak, 0, std::memory_order_relaxed) && storage)
            asio::post(*storage, [] { ::malloc_trim(0); });
    }

    // One request after another on one connection, until the client closes, stops
    // asking for keep-alive, or goes quiet for too long.
    // The request runs on a storage thread; this coroutine resumes on its own loop when
    // the answer is there.
    asio::awaitable<HttpResponse> offload(const HttpRequest& request, const HttpClient& client) {
        if (waiting.fetch_add(1) >= options.storageQueueLimit) {
            --waiting;
            co_return busyResponse(request);
        }
        const auto queued = std::chrono::steady_clock::now();
        asio::thread_pool& pool = writes && writeRoutes(request) ? *writes : *storage;
        if (const int within = options.answerWithinMillis ? options.answerWithinMillis(request) : 0; within > 0)
            co_return co_await offloadWithin(pool, request, client, queued, within);
        co_return co_await asio::co_spawn(
            pool.get_executor(),
            [&]() -> asio::awaitable<HttpResponse> {
                --waiting;
                if (std::chrono::steady_clock::now() - queued > std::chrono::milliseconds(options.storageWaitMillis))
                    co_return busyResponse(request);
                co_return handle(request, client);
            },
            asio::use_awaitable);
    }

    // As offload, but the client gets 503 once `within` ms have passed, whatever the handler
    // is waiting for; the handler still runs to its end (a thread cannot be taken back from
    // a call into the store), on its own copy of the request, and its late answer is dropped.
    asio::awaitable<HttpResponse> offloadWithin(asio::thread_pool& pool, const HttpRequest& request,
                                                const HttpClient& client, std::chrono::steady_clock::time_point queued,
                                                int within) {
        struct Late {
            HttpRequest request;
            HttpClient client;
            asio::steady_timer done;
            std::optional<HttpResponse> answer;
        };
        auto executor = co_await asio::this_coro::executor;
        auto late = std::make_shared<Late>(Late{request, client, asio::steady_timer(executor), std::nullopt});
        asio::post(pool, [this, late, queued, executor] {
            --waiting;
            HttpResponse answer =
                std::chrono::steady_clock::now() - queued > std::chrono::milliseconds(options.storageWaitMillis)
                    ? busyResponse(late->request)
                    : handle(late->request, late->client);
            // Back on the connection's own loop, where the waiting side reads it.
            asio::post(executor, [late, answer = std::move(answer)]() mutable {
                late->answer = std::move(answer);
                late->done.cancel();
            });
        });
        late->done.expires_after(std::chrono::milliseconds(within));
        auto [ec] = co_await late->done.async_wait(kAsTuple);
        (void)ec;
        if (late->answer) co_return std::move(*late->answer);
        co_return unavailableResponse(request);
    }

    template <class Stream>
    asio::awaitable<void> serve(Stream& stream, beast::flat_buffer& buffer) {
        auto& socket = beast::get_lowest_layer(stream);
        HttpClient client;
        beast::error_code peerError;
        auto peer = socket.socket().remote_endpoint(peerError);
        if (!peerError) client.address = peer.address().to_string();
        for (bool first = true;; first = false) {
            // A new connection's time-out runs from its accept. A kept-alive one may wait
            // for its next request for the idle time alone; from that request's first byte
            // the whole of it has the read time-out, header and body together.
            if (!first) socket.expires_after(std::chrono::seconds(options.idleTimeoutSeconds));
            if (!co_await awaitRequest(stream, buffer)) co_return;
            if (!first) socket.expires_after(std::chrono::seconds(options.readTimeoutSeconds));
            http::request_parser<http::string_body> parser;
            parser.header_limit(static_cast<std::uint32_t>(options.headerLimit));
            parser.body_limit(options.bodyLimit);
            // Chunk extensions mean nothing to this service; a long one is only a way to make
            // the parser hold bytes.
            auto chunkHeader = [](std::uint64_t, beast::string_view extensions, beast::error_code& ec) {
                if (extensions.size() > kChunkExtensionLimit) ec = http::error::bad_chunk_extension;
            };
            parser.on_chunk_header(chunkHeader);
            {
                auto [ec, n] = co_await http::async_read_header(stream, buffer, parser, kAsTuple);
                (void)n;
                if (ec) {
                    co_await refuse(stream, ec);
                    co_return;
                }
            }
            if (auto fault = framingFault(parser)) {
                co_await refuse(stream, fault->status, fault->text);
                co_return;
            }
            // Counted before a byte of the body is read: the body's string is given its
            // declared length at once.
            BodyShare bodyShare(*this);
            if (!parser.is_done() && !bodyShare.take(parser.content_length().value_or(options.bodyLimit))) {
                co_await refuse(stream, http::status::service_unavailable,
                                "The service is holding too many requests. Please try again in a moment.", "1");
                co_return;
            }
            // A client that waits for leave to send its body gets it at once, not after its
            // own time-out.
            if (!parser.is_done() && beast::iequals(parser.get()[http::field::expect], "100-continue")) {
                http::response<http::empty_body> go{http::status::continue_, 11};
                auto [ec, n] = co_await http::async_write(stream, go, kAsTuple);
                (void)n;
                if (ec) co_return;
            }
            if (!parser.is_done()) {
                auto [ec, n] = co_await http::async_read(stream, buffer, parser, kAsTuple);
                (void)n;
                if (ec) {
                    co_await refuse(stream, ec);
                    co_return;
                }
            }
            HttpRequest request = parser.release();
            struct InFlight {
                std::atomic<int>& count;
                explicit InFlight(std::atomic<int>& c) : count(c) { count.fetch_add(1, std::memory_order_relaxed); }
                ~InFlight() { count.fetch_sub(1, std::memory_order_relaxed); }
                InFlight(const InFlight&) = delete;
                InFlight& operator=(const InFlight&) = delete;
            } inFlightNow{inFlight[slotOfThisThread(kInFlightSlots)].count};
            takeAbsoluteForm(request);
            std::optional<HttpResponse> answer;
            try {
                if (quick) answer = quick(request);
            } catch (...) {
                answer = failure(request, "quick-handler");
            }
            // (Not a conditional expression: GCC 12 mishandles a co_await inside one.)
            HttpResponse response;
            if (answer) {
                response = std::move(*answer);
            } else {
                // Named: this compiler destroys a temporary made inside a co_await twice.
                const HttpClient from{forwardedFor(request, client.address, options.trustedProxies)};
                response = co_await offload(request, from);
            }
            response.keep_alive(request.keep_alive() && response.keep_alive());
            const bool keepAlive = response.keep_alive();
            // Over HTTPS a browser is told to come back over HTTPS alone (a year, the
            // usual span): the withdrawal page asks for an e-mail and a wallet address.
            if (tls) response.set(http::field::strict_transport_security, "max-age=31536000");
            if (observer) observer->replied(&request, response);
            // A reader that does not take the reply within the write time-out loses the
            // connection.
            socket.expires_after(std::chrono::seconds(options.writeTimeoutSeconds));
            beast::error_code ec;
            if (request.method() == http::verb::head) {
                // The header the GET would have, its Content-Length included, and no body.
                http::response<http::empty_body> head{std::move(response.base())};
                auto [hec, n] = co_await http::async_write(stream, head, kAsTuple);
                (void)n;
                ec = hec;
            } else {
                auto [wec, n] = co_await http::async_write(stream, response, kAsTuple);
                (void)n;
                ec = wec;
            }
            if (ec || !keepAlive) co_return;
        }
    }

    // Until a request's first byte is in the buffer, past the empty lines a client may send
    // before it. False when the connection ended or its time ran out first.
    template <class Stream>
    asio::awaitable<bool> awaitRequest(Stream& stream, beast::flat_buffer& buffer) {
        for (int emptyLines = 0;;) {
            while (buffer.size() > 0 && emptyLines < kLeadingEmptyLines) {
                const char* bytes = static_cast<const char*>(buffer.data().data());
                if (bytes[0] == '\n') {
                    buffer.consume(1);
                } else if (bytes[0] == '\r' && buffer.size() >= 2 && bytes[1] == '\n') {
                    buffer.consume(2);
                } else if (bytes[0] == '\r' && buffer.size() == 1) {
                    break;  // the rest of the line is still on its way
                } else {
                    co_return true;
                }
                ++emptyLines;
            }
            // Past the empty lines a client may send, the parser refuses what follows.
            if (buffer.size() > 0 && emptyLines >= kLeadingEmptyLines) co_return true;
            auto [ec, n] = co_await stream.async_read_some(buffer.prepare(kFirstRead), kAsTuple);
            if (ec) co_return false;
            buffer.commit(n);
        }
    }

    // A request that broke a limit or the protocol gets a reason before the connection
    // ends; a client that went away or went quiet gets nothing.
    template <class Stream>
    asio::awaitable<void> refuse(Stream& stream, beast::error_code ec) {
        http::status status = http::status::bad_request;
        if (ec == http::error::body_limit)
            status = http::status::payload_too_large;
        else if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
            status = http::status::request_header_fields_too_large;
        else if (ec.category() != http::make_error_code(http::error::bad_method).category() ||
                 ec == http::error::end_of_stream || ec == http::error::partial_message)
            co_return;
        co_await refuse(
            stream, status,
            status == http::status::bad_request ? "The request could not be read." : "The request is too large.");
    }

    template <class Stream>
    asio::awaitable<void> refuse(Stream& stream, http::status status, const char* text,
                                 const char* retryAfter = nullptr) {
        HttpResponse response{status, 11};
        response.set(http::field::content_type, "text/plain; charset=utf-8");
        if (retryAfter) response.set(http::field::retry_after, retryAfter);
        response.body() = text;
        response.keep_alive(false);
        response.prepare_payload();
        if (observer) observer->replied(nullptr, response);
        beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(options.writeTimeoutSeconds));
        auto [wec, n] = co_await http::async_write(stream, response, kAsTuple);
        (void)n;
        if (wec) co_return;
        // Closing with the rest of the request unread would reset the connection, and the
        // client could lose the reason; read and drop a bounded amount first.
        beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(1));
        std::array<char, 16 * 1024> scratch;
        for (std::size_t drained = 0; drained < options.bodyLimit;) {
            auto [rec, got] = co_await stream.async_read_some(asio::buffer(scratch), kAsTuple);
            if (rec) break;
            drained += got;
        }
    }

    asio::awaitable<void> session(tcp::socket socket) {
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        // Bounds every byte the parser has to hold at once: the header, a chunk line and
        // the trailer (bodies pass through it into the request as they come).
        beast::flat_buffer buffer(options.headerLimit + kBufferSlack);
        if (tls) {
            beast::ssl_stream<beast::tcp_stream> stream(beast::tcp_stream(std::move(socket)), *tls);
            beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(options.readTimeoutSeconds));
            auto [ec] = co_await stream.async_handshake(asio::ssl::stream_base::server, kAsTuple);
            if (ec) co_return;
            co_await serve(stream, buffer);
            beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(2));
            auto [sec] = co_await stream.async_shutdown(kAsTuple);
            (void)sec;
        } else {
            beast::tcp_stream stream(std::move(socket));
            stream.expires_after(std::chrono::seconds(options.readTimeoutSeconds));
            co_await serve(stream, buffer);
            stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
    }

    // Whatever one connection throws ends that connection alone; it must never reach the
    // event loop, where it would end the process.
    asio::awaitable<void> guardedSession(tcp::socket socket, std::string address) {
        struct Slot {
            Impl& impl;
            std::string address;
            ~Slot() { impl.leave(address); }
        } slot{*this, std::move(address)};
        try {
            co_await session(std::move(socket));
        } catch (const std::exception& e) {
            logConnectionError(e.what());
            failed("connection");
        } catch (...) {
            logConnectionError("unknown exception");
            failed("connection");
        }
    }

    // Counts the connection in, unless it would pass a cap.
    bool enter(const std::string& address) {
        std::lock_guard lock(connectionsMutex);
        if (openConnections >= options.maxConnections) return false;
        int& mine = perClient[address];
        if (mine >= options.maxConnectionsPerClient) {
            if (mine == 0) perClient.erase(address);
            return false;
        }
        ++mine;
        ++openConnections;
        return true;
    }

    void leave(const std::string& address) {
        std::lock_guard lock(connectionsMutex);
        --openConnections;
        if (auto it = perClient.find(address); it != perClient.end() && --it->second <= 0) perClient.erase(it);
    }

    // Out of descriptors, the waiting client would make every accept fail at once, for
    // ever: hand back the spare, take that client off the queue and close it, take the
    // spare again.
    static void shedOne(tcp::acceptor& acceptor, int& spare) {
        if (spare >= 0) ::close(spare);
        pollfd waiting{acceptor.native_handle(), POLLIN, 0};
        if (::poll(&waiting, 1, 0) > 0) {
            int fd = ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
        spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }

    asio::awaitable<void> acceptLoop(tcp::acceptor& acceptor) {
        int spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        asio::steady_timer pause(acceptor.get_executor());
        for (;;) {
            // A spare given back while every descriptor was taken could not be taken again
            // then; it is, as soon as one is free, before the next client gets it.
            if (spare < 0) spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            auto [ec, socket] = co_await acceptor.async_accept(kAsTuple);
            if (ec) {
                if (ec == asio::error::operation_aborted || !acceptor.is_open()) break;
                if (ec == asio::error::no_descriptors || ec.value() == ENFILE || ec == asio::error::no_buffer_space ||
                    ec == asio::error::no_memory) {
                    shedOne(acceptor, spare);
                    // And wait a little: descriptors come back only as connections end.
                    pause.expires_after(std::chrono::milliseconds(kAcceptPauseMillis));
                    auto [pec] = co_await pause.async_wait(kAsTuple);
                    (void)pec;
                }
                continue;  // a client that vanished during the handshake: go on
            }
            beast::error_code peerError;
            auto peer = socket.remote_endpoint(peerError);
            std::string address = peerError ? std::string() : peer.address().to_string();
            if (!enter(address)) {
                // Reset, not closed: the client learns at once that it was refused, instead
                // of after sending its request, and the kernel keeps nothing of it.
                socket.set_option(asio::socket_base::linger(true, 0), peerError);
                socket.close(peerError);
                continue;
            }
            asio::co_spawn(acceptor.get_executor(), guardedSession(std::move(socket), std::move(address)),
                           [](std::exception_ptr) {});
        }
        if (spare >= 0) ::close(spare);
    }
};

HttpServer::HttpServer(HttpOptions options, HttpHandler handler, QuickHandler quick, WriteRoutes writes)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(handler), std::move(quick), std::move(writes))) {}

HttpServer::HttpServer(HttpOptions options, std::function<HttpResponse(const HttpRequest&)> handler)
    : HttpServer(std::move(options),
                 [h = std::move(handler)](const HttpRequest& r, const HttpClient&) { return h(r); }) {}

HttpServer::~HttpServer() {
    stop();
    wait();
}

void HttpServer::start() {
    auto& s = *impl_;
    if (!s.options.certificateFile.empty() || !s.options.privateKeyFile.empty()) {
        if (s.options.certificateFile.empty() || s.options.privateKeyFile.empty())
            throw engine::Error("HTTPS needs both a certificate and a private key");
        s.tls.emplace(asio::ssl::context::tls_server);
        s.tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                           asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                           asio::ssl::context::no_tlsv1_1);
        // Forward secrecy and authenticated encryption only: ECDHE with AES-GCM or
        // ChaCha20 on TLS 1.2 (every TLS 1.3 suite is both), in the service's order rather
        // than the client's, so that a client offering a weak suite first still gets a
        // strong one. No renegotiation, which only a client that wants to tie up a thread asks.
        SSL_CTX* native = s.tls->native_handle();
        if (SSL_CTX_set_cipher_list(native,
                                    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                    "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305:"
                                    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256") != 1 ||
            SSL_CTX_set1_groups_list(native, "X25519:P-256:P-384") != 1)
            throw engine::Error("the TLS library takes none of the service's cipher suites");
        SSL_CTX_set_options(native, SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
        beast::error_code ec;
        s.tls->use_certificate_chain_file(s.options.certificateFile, ec);
        if (!ec) s.tls->use_private_key_file(s.options.privateKeyFile, asio::ssl::context::pem, ec);
        if (ec) throw engine::Error("cannot load the TLS certificate or key: " + ec.message());
    }
    // In the form the forwarded addresses are compared in.
    for (auto& proxy : s.options.trustedProxies) {
        beast::error_code bad;
        auto parsed = asio::ip::make_address(proxy, bad);
        if (bad) throw engine::Error("not an IP address: " + proxy);
        proxy = parsed.to_string();
    }
    beast::error_code ec;
    auto address = asio::ip::make_address(s.options.address, ec);
    if (ec) throw engine::Error("not an IP address: " + s.options.address);
    tcp::endpoint endpoint{address, s.options.port};
    const int count = s.options.threads < 1 ? 1 : s.options.threads;
    for (int i = 0; i < count; ++i) {
        auto loop = std::make_unique<asio::io_context>(1);
        auto acceptor = std::make_unique<tcp::acceptor>(*loop);
        acceptor->open(endpoint.protocol(), ec);
        if (!ec) acceptor->set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) {
            int on = 1;
            if (::setsockopt(acceptor->native_handle(), SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0)
                ec = beast::error_code(errno, beast::system_category());
        }
        // What the kernel holds for one connection, both ways: a client that pipelines
        // requests and never reads its replies makes the kernel keep them (several MB a
        // connection once its buffers have grown), and a few hundred such clients take the
        // host's TCP memory. Replies here are small; the write time-out ends a reader that
        // does not drain. Accepted connections take these from the listener.
        if (!ec) acceptor->set_option(asio::socket_base::send_buffer_size(kSocketBuffer), ec);
        if (!ec) acceptor->set_option(asio::socket_base::receive_buffer_size(kSocketBuffer), ec);
        // The first socket may have been given a free port; the others take the same one.
        if (!ec) acceptor->bind(i == 0 ? endpoint : tcp::endpoint{address, s.boundPort}, ec);
        // The kernel's queue of clients not yet accepted holds no more than the cap's share
        // of this listener: past the cap they are refused once accepted, and a longer queue
        // only makes a client wait behind them.
        const int backlog = std::clamp(s.options.maxConnections / count, 64,
                                       static_cast<int>(asio::socket_base::max_listen_connections));
        if (!ec) acceptor->listen(backlog, ec);
        if (ec) {
            s.acceptors.clear();
            s.loops.clear();
            throw engine::Error("cannot listen on " + s.options.address + ":" + std::to_string(s.options.port) + ": " +
                                ec.message());
        }
        if (i == 0) s.boundPort = acceptor->local_endpoint().port();
        asio::co_spawn(*loop, s.acceptLoop(*acceptor), [](std::exception_ptr e) {
            if (e) logConnectionError("the accept loop ended");
        });
        s.acceptors.push_back(std::move(acceptor));
        s.loops.push_back(std::move(loop));
    }
    s.storage = std::make_unique<asio::thread_pool>(static_cast<std::size_t>(std::max(1, s.options.storageThreads)));
    if (s.writeRoutes && s.options.writeThreads > 0)
        s.writes = std::make_unique<asio::thread_pool>(static_cast<std::size_t>(s.options.writeThreads));
    for (auto& loop : s.loops) s.threads.emplace_back([l = loop.get()] { l->run(); });
}

void HttpServer::observe(HttpObserver* observer) { impl_->observer = observer; }

std::uint16_t HttpServer::port() const { return impl_->boundPort; }

int HttpServer::openConnections() const {
    std::lock_guard lock(impl_->connectionsMutex);
    return impl_->openConnections;
}

int HttpServer::requestsInFlight() const {
    int sum = 0;
    for (const auto& slot : impl_->inFlight) sum += slot.count.load(std::memory_order_relaxed);
    return sum;
}

void HttpServer::wait() {
    for (auto& t : impl_->threads)
        if (t.joinable()) t.join();
    impl_->threads.clear();
    if (impl_->storage) impl_->storage->join();
    if (impl_->writes) impl_->writes->join();
}

void HttpServer::stop() {
    for (auto& loop : impl_->loops) loop->stop();
    if (impl_->storage) impl_->storage->stop();
    if (impl_->writes) impl_->writes->stop();
}

}  // namespace server
