// Fuzz target for the service's HTTP front: each input is written as raw bytes on a
// loopback connection to a running front, and whatever it holds (broken request lines,
// chunk lines, trailers, pipelined requests) must end in a reply or a closed connection,
// never in the end of the process. The limits are small so that short inputs reach them.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "server/HttpServer.h"

namespace {

namespace http = boost::beast::http;

server::HttpServer& front() {
    static std::unique_ptr<server::HttpServer> instance = [] {
        server::HttpOptions options;
        options.port = 0;
        options.threads = 2;
        options.headerLimit = 512;
        options.bodyLimit = 2048;
        options.readTimeoutSeconds = 2;
        options.idleTimeoutSeconds = 2;
        options.storageThreads = 2;
        // Requests with a body take the storage threads' path, the others the quick one.
        auto s = std::make_unique<server::HttpServer>(
            options,
            [](const server::HttpRequest& r, const server::HttpClient&) {
                return server::textResponse(r, http::status::ok, std::to_string(r.body().size()));
            },
            [](const server::HttpRequest& r) -> std::optional<server::HttpResponse> {
                if (!r.body().empty()) return std::nullopt;
                return server::textResponse(r, http::status::no_content, "");
            });
        s->start();
        return s;
    }();
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint16_t port = front().port();
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) std::abort();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // A front that stopped accepting is a fault as much as one that crashed.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
    timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::size_t sent = 0;
    while (sent < size) {
        ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the front closed early: allowed
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    char reply[4096];
    while (::recv(fd, reply, sizeof reply, 0) > 0) {
    }
    ::close(fd);
    return 0;
}
