// The HTTP front and the process: limits, keep-alive without a thread per client, TLS,
// and a 201 that survives SIGKILL.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "TestSupport.h"

using namespace servertest;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// A body of 300 * 1024 = 307,200 bytes is over the limit and gets 413. The other two answers tell
// apart a path nobody serves (404) and a path that exists but not for this method (405).
TEST(HttpFront, RefusesTooLargeBodiesAndUnknownAddresses) {
    TempDir dir;
    RunningService s(freshStoreUrl(StoreKind::kSqlite, dir.path));
    auto big = request(s.port, "POST", "/withdraws/", std::string(300 * 1024, 'a'));
    EXPECT_EQ(big.status, 413);
    EXPECT_EQ(request(s.port, "GET", "/nothing").status, 404);
    EXPECT_EQ(request(s.port, "DELETE", "/stats").status, 405);
}

TEST(HttpFront, IdleKeepAliveClientsDoNotHoldTheOnlyThread) {
    TempDir dir;
    RunningService s(freshStoreUrl(StoreKind::kSqlite, dir.path), {}, 1);
    asio::io_context io;
    // Several clients that connected, asked once and then went quiet.
    std::vector<asio::ip::tcp::socket> idle;
    for (int i = 0; i < 8; ++i) {
        idle.emplace_back(io);
        idle.back().connect({asio::ip::make_address("127.0.0.1"), s.port});
        // 11 is HTTP/1.1, where a connection stays open unless one side says close, so the request
        // needs no keep-alive header. Reading the whole reply leaves the connection between two
        // requests, which is the idle state under test.
        http::request<http::empty_body> req{http::verb::get, "/generate_204", 11};
        req.set(http::field::host, "x");
        http::write(idle.back(), req);
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        http::read(idle.back(), buffer, res);
        EXPECT_EQ(res.result_int(), 204u);
        EXPECT_TRUE(res.keep_alive());
    }
    // One thread, eight idle connections: a new client is still served at once.
    EXPECT_EQ(request(s.port, "GET", "/stats").status, 200);
    // And a kept connection serves a second request.
    http::request<http::empty_body> again{http::verb::get, "/chainsAvalaible", 11};
    // idle[0] has been quiet the longest, since seven other clients and a request on a new
    // connection were served after it.
    again.set(http::field::host, "x");
    http::write(idle[0], again);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(idle[0], buffer, res);
    EXPECT_EQ(res.result_int(), 200u);
}

// Sends bytes as they are on a connection of its own and returns what came back before
// the service closed it (a reset after a refusal counts as the end).
std::string rawExchange(std::uint16_t port, const std::string& bytes) {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    beast::error_code ec;
    // The service may refuse and close before it has taken all the bytes. The error goes into ec
    // instead of being thrown, so that a reply already sent can still be read.
    asio::write(socket, asio::buffer(bytes), ec);
    // Closes the sending side only. A request that is cut short then ends for the service instead
    // of leaving it waiting for more, and the reply can still arrive.
    socket.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    std::string reply;
    char chunk[4096];
    for (;;) {
        // The bytes are appended before ec is looked at; a failed read returns 0 and appends
        // nothing. Only an error, end of stream included, ends the loop, so the service has to
        // close the connection for this to return.
        std::size_t n = socket.read_some(asio::buffer(chunk), ec);
        reply.append(chunk, n);
        if (ec) break;
    }
    return reply;
}

// The body, one chunk of 4 bytes and the closing chunk of size 0, is complete and valid before the
// trailer begins, so a refusal can only come from the trailer. A trailerBytes of 3 ends the
// request with "X-Pad: aaa" and an empty line.
std::string chunkedWithTrailer(std::size_t trailerBytes) {
    return "POST /withdraws/ HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Transfer-Encoding: chunked\r\nTrailer: X-Pad\r\n\r\n4\r\ngame\r\n0\r\nX-Pad: " +
           std::string(trailerBytes, 'a') + "\r\n\r\n";
}

// Each case goes out on a connection of its own, followed by a plain request on another one. The
// second shows that the broken request harmed nobody but its sender.
TEST(HttpFront, NoRequestEndsTheProcessAndBrokenOnesGetAReason) {
    TempDir dir;
    RunningService s(freshStoreUrl(StoreKind::kSqlite, dir.path));
    const std::string chunked =
        "POST /withdraws/ HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Transfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        const char* statusLine;  // the reply's first line, when the reply arrives before the reset
    };
    // The chunked cases share one valid header and differ only in what follows it. The binary
    // noise gives its length, 22, because it begins with a NUL, at which a plain C string would
    // end.
    const std::vector<Case> cases = {
        {"trailer field of 65,535 bytes", chunkedWithTrailer(65535), "HTTP/1.1 431"},
        {"trailer field of 200,000 bytes", chunkedWithTrailer(200000), "HTTP/1.1 431"},
        {"many small trailer fields",
         chunked + "0\r\n" +
             [] {
                 std::string fields;
                 // A field takes at most 12 bytes ("X-F4999: v" and its line end), but the 5000
                 // together take 58,890. This case is about the sum of the fields, where the two
                 // before it have one long field.
                 for (int i = 0; i < 5000; ++i) fields += "X-F" + std::to_string(i) + ": v\r\n";
                 return fields;
             }() +
             "\r\n",
         "HTTP/1.1 431"},
        {"chunk extension of 300 bytes", chunked + "4;" + std::string(300, 'e') + "\r\ngame\r\n0\r\n\r\n",
         "HTTP/1.1 400"},
        {"chunk line of 100,000 bytes", chunked + "4;" + std::string(100000, 'e'), "HTTP/1.1 431"},
        {"chunk size not hex", chunked + "zz\r\ngame\r\n0\r\n\r\n", "HTTP/1.1 400"},
        {"binary noise", std::string("\x00\x01\xff GET / HTTP/1.1\r\n\r\n", 22), "HTTP/1.1 400"},
        {"header line without a colon", "GET /stats HTTP/1.1\r\nHost x\r\n\r\n", "HTTP/1.1 400"},
    };
    for (const auto& c : cases) {
        std::string reply = rawExchange(s.port, c.bytes);
        // A reset can throw away a reply that was on its way, so an empty one is accepted here and
        // the request below decides. The 12 characters compared are the version, a space and the
        // three digits of the status.
        if (!reply.empty()) {
            EXPECT_EQ(reply.substr(0, 12), c.statusLine) << c.name;
        }
        EXPECT_EQ(request(s.port, "GET", "/generate_204").status, 204) << "after " << c.name;
    }
    // The first of them arrives in full: the parser stops on it, not the network.
    EXPECT_EQ(rawExchange(s.port, chunkedWithTrailer(65535)).substr(0, 12), "HTTP/1.1 431");
}

// Requests that wait for a shared commit run on threads of their own: with every write
// thread waiting and one storage thread, a read is answered at once, and each write once
// its wait ends.
TEST(HttpFront, WaitingWritesNeverTakeAReadsThread) {
    constexpr int kWriteThreads = 3;
    // The mutex guards waiting and open. These locals stand before front because its handler
    // refers to them: locals are destroyed in reverse order, so front goes first.
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    bool open = false;
    server::HttpOptions o;
    // Port 0 lets the system pick a free port; front.port() tells which one it was.
    o.port = 0;
    o.threads = 1;
    o.storageThreads = 1;
    o.writeThreads = kWriteThreads;
    server::HttpServer front(
        o,
        [&](const server::HttpRequest& r, const server::HttpClient&) {
            // This is the same condition as the one given to front as its last argument, which
            // marks the requests that may wait. A GET skips the block and is answered at once.
            if (r.method() == http::verb::post) {
                std::unique_lock lock(mutex);
                ++waiting;
                // The test thread and the writers wait on the same condition variable for
                // different things. Waking only one could wake another writer, and the test thread
                // would miss the last change of the count.
                changed.notify_all();
                // Bounded, so that a front that ran this on the read's thread fails the test
                // (a read held past the front's wait gets 503) instead of hanging it.
                changed.wait_for(lock, std::chrono::seconds(5), [&] { return open; });
            }
            return server::textResponse(r, http::status::ok, "done");
        },
        {}, [](const server::HttpRequest& r) { return r.method() == http::verb::post; });
    front.start();
    // Sized before the threads start and never resized, so each thread writes its own element
    // without a lock. The elements are read only after the joins.
    std::vector<int> statuses(kWriteThreads);
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriteThreads; ++i)
        writers.emplace_back(
            [&, i] { statuses[static_cast<std::size_t>(i)] = request(front.port(), "POST", "/w", "x").status; });
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return waiting == kWriteThreads; });
        // Not an ASSERT: that would return from the test with threads still to be joined, and
        // destroying a joinable std::thread ends the program.
        EXPECT_EQ(waiting, kWriteThreads);
    }
    // open is still false here, so this read is answered while the writers are held.
    EXPECT_EQ(request(front.port(), "GET", "/r").status, 200);
    {
        // open changes under the mutex, so a writer cannot find it false and then miss the
        // notification before it starts to wait.
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    for (auto& w : writers) w.join();
    for (int s : statuses) EXPECT_EQ(s, 200);
}

TEST(HttpFront, ProtocolCasesAreAnsweredAsHttpSays) {
    TempDir dir;
    RunningService s(freshStoreUrl(StoreKind::kSqlite, dir.path));
    fund(*s.storage, "1700000002");
    auto post = [](const std::string& target, const std::string& type, const std::string& body,
                   const std::string& extra = "") {
        return "POST " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: " + type + "\r\n" +
               extra + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    const std::string formType = "application/x-www-form-urlencoded";
    const std::string withdrawal = form({{"game", "Fizzmarrow"},
                                         {"network", "LTC"},
                                         {"walletAddress", "LZx9vUQzq4tYxJ7pWkcR2mN8bH3sD5fG6a"},
                                         {"email", "p@example.com"},
                                         {"unityId", "1700000002"},
                                         {"weiRequested", "0.0015000000"},  // 0.0015 on a network of 8 places
                                         {"playerPrefsOnRequest", snapshotWithBalance("LTC", "0.002")}});
    const std::string framework = form({{"sub", std::string("NON\0LOGGED", 10)},
                                        {"game", "Fizzmarrow"},
                                        {"network", "LTC"},
                                        {"unityId", "1700000002"},
                                        {"playerPrefsOnRequest", "{}"}});
    struct Case {
        const char* name;
        std::string bytes;
        const char* statusLine;
    };
    const std::vector<Case> cases = {
        {"HTTP/1.1 without Host", "GET /stats HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 400"},
        {"HTTP/1.0 without Host", "GET /generate_204 HTTP/1.0\r\n\r\n", "HTTP/1.0 204"},
        {"a media type that only begins like a form", post("/withdraws/", formType + "-and-more", withdrawal),
         "HTTP/1.1 415"},
        {"the form's type in capitals with a charset",
         post("/withdraws/", "Application/X-WWW-Form-Urlencoded; charset=UTF-8", withdrawal), "HTTP/1.1 201"},
        {"a NUL in the user name", post("/withdraws/createWithdrawFramework/1700000002", formType, framework),
         "HTTP/1.1 400"},
        {"100-continue is answered at once", post("/withdraws/", formType, "game=x", "Expect: 100-continue\r\n"),
         "HTTP/1.1 100"},
        {"the health check writes", "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 200"},
        // Past the media type (matched as on the withdrawal routes) to the missing secret.
        {"a board's form type in capitals",
         post("/leaderboards/Fizzmarrow/players", "Application/X-WWW-Form-Urlencoded", "unityId=1700000003&name=Ann"),
         "HTTP/1.1 403"},
    };
    for (const auto& c : cases) EXPECT_EQ(rawExchange(s.port, c.bytes).substr(0, 12), c.statusLine) << c.name;

    // A 405 says what the address does answer.
    std::string wrongMethod = rawExchange(s.port, "DELETE /stats HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(wrongMethod.substr(0, 12), "HTTP/1.1 405");
    EXPECT_NE(wrongMethod.find("\r\nAllow: GET, HEAD\r\n"), std::string::npos) << wrongMethod;
    std::string postOnly = rawExchange(s.port, "GET /web/withdraws HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_NE(postOnly.find("\r\nAllow: POST\r\n"), std::string::npos) << postOnly;

    // HEAD: the GET's header, its length included, and not one byte of body.
    std::string head = rawExchange(s.port, "HEAD /chainsAvalaible HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(head.substr(0, 12), "HTTP/1.1 200");
    EXPECT_NE(head.find("Content-Length: "), std::string::npos);
    EXPECT_EQ(head.find("\r\n\r\n") + 4, head.size()) << head;
    // The amount was stored in its shortest form.
    auto history = nlohmann::json::parse(request(s.port, "GET", "/withdraws/1700000002/Fizzmarrow").body);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["weiRequested"].dump(), "0.0015");
}

// A header whose framing could be read two ways is refused and its connection closed, so
// that no bytes of its body are ever taken for a request of their own.
TEST(HttpFront, FramingThatCouldBeReadTwoWaysIsRefusedAndClosed) {
    TempDir dir;
    RunningService s(freshStoreUrl(StoreKind::kSqlite, dir.path));
    // A body that is itself a request: answered, it would be a smuggled one.
    const std::string smuggled = "GET /stats HTTP/1.1\r\nHost: x\r\n\r\n";
    auto withCoding = [&](const std::string& lines) {
        return "POST /withdraws/ HTTP/1.1\r\nHost: x\r\n" + lines + "\r\n0\r\n\r\n" + smuggled;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* statusLine;
    };
    const std::vector<Case> cases = {
        {"a coding that only ends like chunked", withCoding("Transfer-Encoding: xchunked\r\n"), "HTTP/1.1 400"},
        {"a coding other than chunked", withCoding("Transfer-Encoding: gzip\r\n"), "HTTP/1.1 400"},
        {"chunked, then another coding", withCoding("Transfer-Encoding: chunked, identity\r\n"), "HTTP/1.1 400"},
        {"chunked twice over two lines", withCoding("Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n"),
         "HTTP/1.1 400"},
        {"a coding beside a length", withCoding("Transfer-Encoding: gzip\r\nContent-Length: 5\r\n"), "HTTP/1.1 400"},
        {"a coding this service does not decode before chunked", withCoding("Transfer-Encoding: gzip, chunked\r\n"),
         "HTTP/1.1 501"},
        {"two Host headers", "GET /stats HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n" + smuggled, "HTTP/1.1 400"},
        {"a folded Host header", "GET /stats HTTP/1.1\r\nHost: x\r\n y\r\n\r\n" + smuggled, "HTTP/1.1 400"},
    };
    for (const auto& c : cases) {
        std::string reply = rawExchange(s.port, c.bytes);
        EXPECT_EQ(reply.substr(0, 12), c.statusLine) << c.name;
        EXPECT_EQ(reply.find("HTTP/1.1", 1), std::string::npos) << c.name << ": more than one reply\n" << reply;
    }
    // What HTTP asks a server to take: a target in absolute form, and an empty line
    // before the request line.
    const std::vector<Case> taken = {
        {"absolute form", "GET http://fizzmarrow.example/generate_204 HTTP/1.1\r\nHost: other\r\n\r\n", "HTTP/1.1 204"},
        {"absolute form with a query and no path", "GET HTTP://x?a=b HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200"},
        {"an empty line first", "\r\nGET /generate_204 HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 204"},
    };
    for (const auto& c : taken) EXPECT_EQ(rawExchange(s.port, c.bytes).substr(0, 12), c.statusLine) << c.name;
}

// Writes `bytes` over `seconds`, a few at a time; stops at the first failure (the service
// closed the connection).
void dribble(asio::ip::tcp::socket& socket, const std::string& bytes, double seconds) {
    constexpr int kSteps = 20;
    beast::error_code ec;
    const std::size_t step = (bytes.size() + kSteps - 1) / kSteps;
    for (std::size_t at = 0; at < bytes.size() && !ec; at += step) {
        asio::write(socket, asio::buffer(bytes.substr(at, step)), ec);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds / kSteps));
    }
}

// A reply's header, or what came before the connection ended.
std::string replyHeader(asio::ip::tcp::socket& socket) {
    beast::error_code ec;
    std::string reply;
    char chunk[4096];
    while (!ec && reply.find("\r\n\r\n") == std::string::npos) {
        std::size_t n = socket.read_some(asio::buffer(chunk), ec);
        reply.append(chunk, n);
    }
    return reply;
}

// The read time-out bounds a request from its first byte to its last, header and body
// together, on a new connection and on a kept-alive one; between requests a connection
// may idle for a shorter time.
TEST(HttpFront, ARequestsTimeRunsFromItsFirstByteToItsLast) {
    server::HttpOptions o;
    o.port = 0;
    o.threads = 1;
    o.readTimeoutSeconds = 3;
    o.idleTimeoutSeconds = 1;
    server::HttpServer front(
        o, [](const server::HttpRequest& r) { return server::textResponse(r, http::status::ok, "done"); });
    front.start();
    const std::string header = "POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 40\r\n\r\n";
    const std::string body(40, 'b');
    const std::string quick = "GET /x HTTP/1.1\r\nHost: x\r\n\r\n";
    struct Case {
        const char* name;
        double idle;           // seconds on a kept-alive connection before the request (< 0: a new one)
        double headerSeconds;  // the header dribbled over this long, then the body over as long again
        bool answered;
    };
    const std::vector<Case> cases = {
        {"a new connection's request within its time", -1, 0.6, true},
        {"a new connection's header and body each within the time, not together", -1, 2.0, false},
        {"a kept-alive connection's request within its time", 0.3, 0.6, true},
        {"a kept-alive connection's request dribbled past its time", 0.3, 2.0, false},
        {"a kept-alive connection idle past the idle time", 2.0, 0, false},
    };
    for (const auto& c : cases) {
        asio::io_context io;
        asio::ip::tcp::socket socket(io);
        socket.connect({asio::ip::make_address("127.0.0.1"), front.port()});
        if (c.idle >= 0) {
            dribble(socket, quick, 0);
            ASSERT_EQ(replyHeader(socket).substr(0, 12), "HTTP/1.1 200") << c.name;
            std::this_thread::sleep_for(std::chrono::duration<double>(c.idle));
        }
        dribble(socket, header, c.headerSeconds);
        dribble(socket, body, c.headerSeconds);
        std::string reply = replyHeader(socket);
        EXPECT_EQ(reply.substr(0, 12) == "HTTP/1.1 200", c.answered) << c.name << ": " << reply;
    }
}

// Bytes the kernel holds unsent or unacknowledged on the service's side of a loopback
// connection (tx_queue in /proc/net/tcp).
std::size_t serverSendQueue(std::uint16_t serverPort, std::uint16_t clientPort) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        auto port = [](const std::string& address) {
            return std::stoul(address.substr(address.find(':') + 1), nullptr, 16);
        };
        if (port(local) == serverPort && port(remote) == clientPort)
            return std::stoul(queues.substr(0, queues.find(':')), nullptr, 16);
    }
    return 0;
}

// A client that pipelines requests and never reads: the kernel keeps only a small part
// of the replies for it, and the service gives it up once the write time-out passes.
TEST(HttpFront, AReaderThatNeverTakesItsRepliesHoldsLittleAndIsClosed) {
    server::HttpOptions o;
    o.port = 0;
    o.threads = 1;
    o.writeTimeoutSeconds = 1;
    server::HttpServer front(o, [](const server::HttpRequest& r) {
        return server::textResponse(r, http::status::ok, std::string(16 * 1024, 'r'));
    });
    front.start();
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.open(asio::ip::tcp::v4());
    // A small window of its own, so that the replies pile up on the service's side.
    socket.set_option(asio::socket_base::receive_buffer_size(4096));
    socket.connect({asio::ip::make_address("127.0.0.1"), front.port()});
    std::string pipelined;
    for (int i = 0; i < 1000; ++i) pipelined += "GET /x HTTP/1.1\r\nHost: x\r\n\r\n";
    asio::write(socket, asio::buffer(pipelined));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::size_t held = serverSendQueue(front.port(), socket.local_endpoint().port());
    EXPECT_LT(held, 512u * 1024) << "bytes of replies the kernel holds for one connection";
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // Past the write time-out the service has closed: what is left to read ends short of
    // the 16 MB the requests asked for.
    std::size_t read = 0;
    beast::error_code ec;
    char chunk[65536];
    while (!ec && read < 1000u * 16 * 1024) read += socket.read_some(asio::buffer(chunk), ec);
    EXPECT_TRUE(ec == asio::error::eof || ec == asio::error::connection_reset) << ec.message();
    EXPECT_LT(read, 1000u * 16 * 1024);
}

// Bodies in flight share one budget: past it a request is answered 503 at once, before
// its body is read, and the budget is whole again once those requests are gone.
TEST(HttpFront, BodiesInFlightShareOneBudget) {
    server::HttpOptions o;
    o.port = 0;
    o.threads = 1;
    o.bodyLimit = 256 * 1024;
    o.bodyBudget = 600 * 1024;
    server::HttpServer front(o, [](const server::HttpRequest& r) {
        return server::textResponse(r, http::status::ok, std::to_string(r.body().size()));
    });
    front.start();
    asio::io_context io;
    auto connect = [&] {
        asio::ip::tcp::socket s(io);
        s.connect({asio::ip::make_address("127.0.0.1"), front.port()});
        return s;
    };
    auto reply = [](asio::ip::tcp::socket& s) {
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        beast::error_code ec;
        http::read(s, buffer, res, ec);
        return res;
    };
    const std::string header = "POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 262144\r\n\r\n";
    // Two bodies on their way, one byte short each: most of the budget.
    std::vector<asio::ip::tcp::socket> holding;
    for (int i = 0; i < 2; ++i) {
        holding.push_back(connect());
        asio::write(holding.back(), asio::buffer(header + std::string(262143, 'b')));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        auto third = connect();
        asio::write(third, asio::buffer(header));
        auto res = reply(third);
        EXPECT_EQ(res.result_int(), 503u);
        EXPECT_EQ(res[http::field::retry_after], "1");
    }
    {
        auto small = connect();  // what is left of the budget still takes a small one
        asio::write(small, asio::buffer(std::string("POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello")));
        EXPECT_EQ(reply(small).body(), "5");
    }
    holding.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto again = connect();
    asio::write(again, asio::buffer(header + std::string(262144, 'b')));
    EXPECT_EQ(reply(again).body(), "262144");
}

std::string serverBinary() { return std::string(FZ_BINARY_DIR) + "/server/fizzmarrow-server"; }

// fileLimit: the child's limit on open descriptors (0: as inherited).
pid_t startBinary(const std::vector<std::string>& args, const std::string& log, rlim_t fileLimit = 0) {
    pid_t pid = fork();
    if (pid == 0) {
        // Set in the child, between fork and execv: the test process keeps its own limit, and the
        // new program inherits this one. With the hard limit lowered too, an ordinary process
        // cannot raise it again.
        if (fileLimit > 0) {
            rlimit limit{fileLimit, fileLimit};
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        // "w" empties an existing file, so two runs in one test need two log names. The dup2 below
        // sends the error output to the same file.
        FILE* f = std::freopen(log.c_str(), "w", stdout);
        (void)f;
        dup2(fileno(stdout), 2);
        // execv wants pointers to writable strings and a null at the end. The pointers lead into
        // bin and copy, which must stay alive and unchanged until the call.
        std::vector<char*> argv;
        std::string bin = serverBinary();
        argv.push_back(bin.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The key travels in the environment, so it does not show up among the arguments of the
        // process.
        setenv("FIZZMARROW_SERVER_DYNAMIC_KEY", kTestKey, 1);
        execv(bin.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves without running the exit handlers or
        // flushing the buffers that the child copied from the test process.
        _exit(127);
    }
    return pid;
}

// Generous, since a loaded test machine can be slow to start a process or to drain a
// queue of dropped clients; a service that never serves still fails.
bool waitUntilServing(std::uint16_t port) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        // While the process is starting, a request can throw; that counts as not yet, like any
        // status other than 204. With 25 ms between tries there are at most about 1200 of them.
        try {
            if (request(port, "GET", "/generate_204").status == 204) return true;
        } catch (const std::exception&) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

TEST(Process, AnAcknowledgedWithdrawalSurvivesSigkill) {
    TempDir dir;
    std::uint16_t port = freePort();
    std::string db = "sqlite://" + (dir.path / "service.db").string();
    std::vector<std::string> args = {"--listen", "127.0.0.1:" + std::to_string(port), "--db", db};
    fund(db, "1700000001");
    pid_t pid = startBinary(args, (dir.path / "1.log").string());
    ASSERT_TRUE(waitUntilServing(port));
    auto body = form({{"game", "Fizzmarrow"},
                      {"transactionHash", ""},
                      {"network", "LTC"},
                      {"walletAddress", "LZx9vUQzq4tYxJ7pWkcR2mN8bH3sD5fG6a"},
                      {"email", "p@example.com"},
                      {"unityId", "1700000001"},
                      {"weiRequested", "0.0015"},
                      {"playerPrefsOnRequest", snapshotWithBalance("LTC", "0.002")}});
    auto posted = request(port, "POST", "/withdraws/", body);
    ASSERT_EQ(posted.status, 201) << posted.body;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);

    pid = startBinary(args, (dir.path / "2.log").string());
    ASSERT_TRUE(waitUntilServing(port));
    auto history = nlohmann::json::parse(request(port, "GET", "/withdraws/1700000001/Fizzmarrow").body);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["_id"], nlohmann::json::parse(posted.body)["_id"]);
    std::ifstream log(dir.path / "2.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // SIGTERM stops it cleanly, whichever of its threads are running when it comes.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status << ", log:\n" << text;
    EXPECT_EQ(text.find(kTestKey), std::string::npos);  // the key never reaches the log
}

// User and system time the process has used so far, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The second field is the program's name in parentheses and may itself hold spaces or
    // parentheses. Counting therefore starts after the last ')' and the space behind it, at field
    // 3. For a process that is gone the text is empty and substr throws.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    // i is the field's number in /proc's stat: 14 is user time and 15 system time, both in clock
    // ticks. At 100 ticks a second, 30 and 20 give 0.5 s.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST(Process, OutOfDescriptorsItPausesAcceptingInsteadOfSpinning) {
    TempDir dir;
    std::uint16_t port = freePort();
    pid_t pid = startBinary(
        {"--listen", "127.0.0.1:" + std::to_string(port), "--db", "sqlite://" + (dir.path / "s.db").string(),
         "--max-connections", "100000", "--max-connections-per-client", "100000"},
        (dir.path / "fd.log").string(), 160);
    ASSERT_TRUE(waitUntilServing(port));
    asio::io_context io;
    {
        // A client that closes its kept-alive connection, as most do. The sanitizer build
        // checks the type of an error the first time one is made, through a pipe, which
        // needs free descriptors: the service's first end of a connection must not come
        // only once every descriptor is taken.
        asio::ip::tcp::socket kept(io);
        kept.connect({asio::ip::make_address("127.0.0.1"), port});
        http::request<http::empty_body> req{http::verb::get, "/generate_204", 11};
        req.set(http::field::host, "x");
        http::write(kept, req);
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        http::read(kept, buffer, res);
        ASSERT_EQ(res.result_int(), 204u);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<asio::ip::tcp::socket> idle;
    // More idle clients than the process has descriptors; the kernel queues the rest.
    for (int i = 0; i < 300; ++i) {
        idle.emplace_back(io);
        idle.back().connect({asio::ip::make_address("127.0.0.1"), port});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    double before = cpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double used = cpuSeconds(pid) - before;
    // A loop that retries a failing accept at once burns every network thread: 8 s here.
    EXPECT_LT(used, 1.0) << "CPU seconds used in 2 s with every descriptor taken";
    idle.clear();
    EXPECT_TRUE(waitUntilServing(port));  // and new clients are served again once they go
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

TEST(Process, OneClientAddressHoldsAtMostItsShareOfConnections) {
    TempDir dir;
    std::uint16_t port = freePort();
    pid_t pid = startBinary({"--listen", "127.0.0.1:" + std::to_string(port), "--db",
                             "sqlite://" + (dir.path / "s.db").string(), "--max-connections-per-client", "3"},
                            (dir.path / "cap.log").string());
    ASSERT_TRUE(waitUntilServing(port));
    asio::io_context io;
    std::vector<asio::ip::tcp::socket> held;
    for (int i = 0; i < 3; ++i) {
        held.emplace_back(io);
        held.back().connect({asio::ip::make_address("127.0.0.1"), port});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // all three accepted
    asio::ip::tcp::socket extra(io);
    extra.connect({asio::ip::make_address("127.0.0.1"), port});
    char byte = 0;
    beast::error_code ec;
    extra.read_some(asio::buffer(&byte, 1), ec);  // reset by the service at once
    EXPECT_EQ(ec, asio::error::connection_reset) << ec.message();
    // The three held ones are served.
    for (auto& s : held) {
        http::request<http::empty_body> req{http::verb::get, "/generate_204", 11};
        req.set(http::field::host, "x");
        http::write(s, req);
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        http::read(s, buffer, res);
        EXPECT_EQ(res.result_int(), 204u);
    }
    held.clear();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

TEST(Process, ServesHttpsWhenGivenACertificate) {
    TempDir dir;
    std::string cert = (dir.path / "cert.pem").string(), key = (dir.path / "key.pem").string();
    std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout " + key +
                       " -out " + cert + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::uint16_t port = freePort();
    pid_t pid = startBinary({"--listen", "127.0.0.1:" + std::to_string(port), "--db",
                             "sqlite://" + (dir.path / "s.db").string(), "--cert", cert, "--key", key},
                            (dir.path / "tls.log").string());
    std::string out = (dir.path / "curl.out").string();
    std::string curl = "curl -s --retry 20 --retry-connrefused --retry-delay 0 --cacert " + cert + " -o " + out +
                       " -w '%{http_code}' https://127.0.0.1:" + std::to_string(port) + "/chainsAvalaible > " + out +
                       ".code";
    int rc = std::system(curl.c_str());
    // The trailer that ended the process over HTTPS too: the connection ends, the process stays.
    {
        asio::io_context io;
        asio::ssl::context tls(asio::ssl::context::tls_client);
        beast::ssl_stream<beast::tcp_stream> stream(io, tls);
        beast::get_lowest_layer(stream).connect({asio::ip::make_address("127.0.0.1"), port});
        stream.handshake(asio::ssl::stream_base::client);
        beast::error_code ec;
        asio::write(stream, asio::buffer(chunkedWithTrailer(70000)), ec);
        char reply[64] = {};
        stream.read_some(asio::buffer(reply), ec);
        if (!ec) {
            EXPECT_EQ(std::string(reply, 12), "HTTP/1.1 431");
        }
    }
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the process ended";
    int again = std::system(curl.c_str());
    // Only suites with forward secrecy and authenticated encryption are taken: a client
    // that offers nothing else (CBC, static RSA) gets no connection.
    const std::string base = "curl -s -o /dev/null --cacert " + cert +
                             " --tls-max 1.2 https://127.0.0.1:" + std::to_string(port) + "/generate_204 --ciphers ";
    for (const char* weak : {"ECDHE-RSA-AES128-SHA", "AES256-GCM-SHA384", "AES128-SHA256"})
        EXPECT_NE(std::system((base + weak).c_str()), 0) << weak;
    EXPECT_EQ(std::system((base + "ECDHE-RSA-AES128-GCM-SHA256").c_str()), 0);
    // And a browser is told to keep to HTTPS.
    const std::string headers = (dir.path / "headers.txt").string();
    EXPECT_EQ(std::system(("curl -s -o /dev/null -D " + headers + " --cacert " + cert +
                           " https://127.0.0.1:" + std::to_string(port) + "/generate_204")
                              .c_str()),
              0);
    std::ifstream headerFile(headers);
    std::string headerText((std::istreambuf_iterator<char>(headerFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(headerText.find("Strict-Transport-Security: max-age=31536000"), std::string::npos) << headerText;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(again, 0);
    std::ifstream code(out + ".code");
    std::string status;
    code >> status;
    EXPECT_EQ(status, "200");
}

}  // namespace
