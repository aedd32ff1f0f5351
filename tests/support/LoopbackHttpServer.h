// A tiny HTTP/1.1 server on 127.0.0.1 for the tests: one thread accepts, one thread
// per connection answers with whatever the test's handler says, including replies a
// sound service never sends (a stall without a byte, a closed connection, an HTML
// error page). Every request is recorded for the test to look at.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A request as serve() recorded it. The header block begins with the request line, keeps the case
// in which names were sent, and leaves out the blank line that ends it.
struct HttpRequestSeen {
    std::string method;
    std::string target;   // path and query as sent
    std::string headers;  // the raw header block
    std::string body;
};

// What serve() does with a request. Status, body and content type count only for kReply; the other
// kinds ignore them.
struct HttpAnswer {
    enum class Kind { kReply, kStall, kClose, kStallAfterHeaders };
    Kind kind = Kind::kReply;
    int status = 200;
    std::string body;
    // When empty, the Content-Type header is left out of the reply.
    std::string contentType = "application/json";

    static HttpAnswer json(std::string body, int status = 200) { return {Kind::kReply, status, std::move(body)}; }
    static HttpAnswer html(std::string body, int status) {
        return {Kind::kReply, status, std::move(body), "text/html"};
    }
    static HttpAnswer noContent() { return {Kind::kReply, 204, "", ""}; }
    static HttpAnswer stall() { return {Kind::kStall, 0, "", ""}; }
    static HttpAnswer close() { return {Kind::kClose, 0, "", ""}; }
    static HttpAnswer stallAfterHeaders() { return {Kind::kStallAfterHeaders, 200, "", "text/plain"}; }
};

// The acceptor thread starts one worker per connection. The mutex guards the handler, the worker
// list and the recorded requests, which the test's thread and the workers share; the listener and
// port are set before any thread starts and need no lock while it runs.
class LoopbackHttpServer {
  public:
    using Handler = std::function<HttpAnswer(const HttpRequestSeen&)>;

    // The socket is already listening when the constructor returns, so a client can connect at
    // once, even before the acceptor thread gets its first turn.
    explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listener_ < 0) throw std::runtime_error("socket");
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 64) != 0) {
            ::close(listener_);
            throw std::runtime_error("bind/listen on 127.0.0.1");
        }
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, because the loop uses the listening socket straight away.
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    // The acceptor is joined first, so no worker can be added after the list is taken. The
    // listener is closed only when no thread uses it any more.
    ~LoopbackHttpServer() {
        stopping_ = true;
        acceptor_.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            // The list is moved out so that the joins happen without the lock: a worker may still
            // need it to record its request.
            workers.swap(workers_);
        }
        for (auto& t : workers) t.join();
        ::close(listener_);
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<HttpRequestSeen> requests() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::size_t requestCount() const {
        std::lock_guard lock(mutex_);
        return seen_.size();
    }
    // Applies to requests that have not yet fetched their handler; one already being answered
    // keeps the old one.
    void setHandler(Handler h) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(h);
    }

  private:
    void acceptLoop() {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            // The wait ends after 20 ms at the latest, so the stop flag is noticed soon even when
            // nobody connects.
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard lock(mutex_);
            // Finished threads stay in the list too, and are joined by the destructor.
            workers_.emplace_back([this, fd] { serve(fd); });
        }
    }

    // Waits for the socket to have data, or for the server to stop; false on stop.
    bool waitReadable(int fd) {
        while (!stopping_) {
            pollfd p{fd, POLLIN, 0};
            int n = ::poll(&p, 1, 20);
            // A peer that has closed also makes the socket readable, so callers must check what
            // recv returns: 0 means closed.
            if (n > 0) return true;
        }
        return false;
    }

    // Keeps the connection open without answering. Whatever arrives is read and dropped, since
    // otherwise the unread data would hide the peer's close.
    void holdUntilStopOrPeerCloses(int fd) {
        char buffer[512];
        while (waitReadable(fd)) {
            if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
        }
    }

    static void sendAll(int fd, const std::string& data) {
        std::size_t sent = 0;
        while (sent < data.size()) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
            // closed peer into an error instead of a signal that would end the test program.
            ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    static std::string reason(int status) {
        switch (status) {
            case 200:
                return "OK";
            case 204:
                return "No Content";
            case 302:
                return "Found";
            case 404:
                return "Not Found";
            case 500:
                return "Internal Server Error";
            case 502:
                return "Bad Gateway";
            default:
                return "Status";
        }
    }

    // Handles one request, then closes the connection. It reads up to the blank line, then the
    // rest of the body, records the request, asks the handler and acts on its answer. A peer that
    // leaves early, or a server stop, ends it with nothing recorded.
    void serve(int fd) {
        std::string data;
        char buffer[4096];
        std::size_t headerEnd = std::string::npos;
        while (headerEnd == std::string::npos) {
            if (!waitReadable(fd)) return finish(fd);
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return finish(fd);
            data.append(buffer, static_cast<std::size_t>(n));
            // Searches all the data so far, because the four-byte separator may be split between
            // two reads.
            headerEnd = data.find("\r\n\r\n");
        }
        HttpRequestSeen request;
        request.headers = data.substr(0, headerEnd);
        auto lineEnd = request.headers.find("\r\n");
        std::string first = request.headers.substr(0, lineEnd);
        auto sp1 = first.find(' ');
        auto sp2 = first.find(' ', sp1 + 1);
        request.method = first.substr(0, sp1);
        // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters
        // from position 4.
        request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
        std::size_t length = 0;
        std::string lowerHeaders = request.headers;
        for (auto& c : lowerHeaders) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto cl = lowerHeaders.find("\r\ncontent-length:");
        // Header names ignore case, hence the lowered copy. The 17 skips the line break (2) and
        // "content-length:" (15); stoul passes over the space and stops at the end of the line.
        // Without the header the length stays 0.
        if (cl != std::string::npos) length = std::stoul(lowerHeaders.substr(cl + 17));
        // The read that completed the headers may already have brought part of the body, or all of
        // it.
        request.body = data.substr(headerEnd + 4);
        while (request.body.size() < length) {
            if (!waitReadable(fd)) return finish(fd);
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return finish(fd);
            request.body.append(buffer, static_cast<std::size_t>(n));
        }
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            // Recorded before the handler runs, so a handler that calls requestCount() finds its
            // own request counted.
            seen_.push_back(request);
            handler = handler_;
        }
        // Called on a copy and outside the lock, so the handler may itself use requests() or
        // setHandler() without a deadlock.
        HttpAnswer answer = handler(request);
        switch (answer.kind) {
            case HttpAnswer::Kind::kClose:
                break;
            case HttpAnswer::Kind::kStall:
                holdUntilStopOrPeerCloses(fd);
                break;
            case HttpAnswer::Kind::kStallAfterHeaders:
                // Promises 100 bytes and sends none, which leaves the client waiting for a body.
                sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
                holdUntilStopOrPeerCloses(fd);
                break;
            case HttpAnswer::Kind::kReply: {
                std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason(answer.status) + "\r\n";
                if (!answer.contentType.empty()) head += "Content-Type: " + answer.contentType + "\r\n";
                // A 204 reply has no body by the rules of HTTP, so neither a length nor the body
                // is sent.
                if (answer.status != 204) head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
                head += "Connection: close\r\n\r\n";
                sendAll(fd, head + (answer.status == 204 ? std::string() : answer.body));
                break;
            }
        }
        finish(fd);
    }

    static void finish(int fd) { ::close(fd); }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::vector<HttpRequestSeen> seen_;
};

// Steps the engine frame by frame (real time passing, as the peer is real) until the
// condition holds or the time is up; true when it held.
template <typename Engine, typename Condition>
bool stepUntil(Engine& engine, Condition condition, double seconds = 5.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Checked before the first step, so a condition that already holds returns true without moving
    // the engine.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine.step(1.0f / 60);
        // Gives the peer's threads real time to answer. With at least 2 ms per frame, the default
        // 5 seconds allow about 2500 frames at most.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace testsupport
