// The game's backend service running in the test's own process, on a loopback port the
// system picks, over a fresh SQLite store in a folder of its own (or the store address
// given): the real thing the game's HTTP client talks to.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "server/HttpServer.h"
#include "server/Service.h"
#include "server/Storage.h"
#include "server/Text.h"

namespace testsupport {

// A level ticket issued and reported won at once on the store, as one whose clock ran out
// leaves it; what the store made of the report.
inline server::WinOutcome paidWin(server::Storage& storage, const std::string& unityId, const std::string& game,
                                  int level) {
    server::LevelTicket t;
    t.id = server::randomId();
    t.unityId = unityId;
    t.game = game;
    t.level = level;
    t.difficulty = "MEDIUM";
    t.network = "LTC";
    t.reward = "0.00000125";
    t.issuedAt = t.earliestWin = server::nowMillis();
    storage.issueTicket(t);
    return storage.reportWin(unityId, t.id, t.issuedAt);
}

class ServiceOnLoopback {
  public:
    explicit ServiceOnLoopback(server::ServiceOptions options = {}, const std::string& storeUrl = "") {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() /
               ("fz-service-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        storage_ = server::openStorage(storeUrl.empty() ? "sqlite://" + storePath() : storeUrl, 4);
        service_ = std::make_unique<server::Service>(*storage_, options);
        service_->start();
        server::HttpOptions http;
        http.port = 0;
        http.threads = 2;
        // As the service's own main: memory-only answers on the network threads, the rest on storage threads.
        http_ = std::make_unique<server::HttpServer>(
            http, [this](const server::HttpRequest& r, const server::HttpClient& c) { return service_->handle(r, c); },
            [this](const server::HttpRequest& r) { return service_->quickAnswer(r); });
        http_->observe(&service_->requestStats());
        http_->start();
    }
    ~ServiceOnLoopback() {
        http_->stop();
        http_->wait();
        http_.reset();
        service_.reset();
        storage_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ServiceOnLoopback(const ServiceOnLoopback&) = delete;
    ServiceOnLoopback& operator=(const ServiceOnLoopback&) = delete;

    std::uint16_t port() const { return http_->port(); }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port()); }
    // The SQLite file, when no other store was given.
    std::string storePath() const { return (dir_ / "service.db").string(); }
    server::Storage& storage() { return *storage_; }
    // A won level the service has paid, as a level ticket reported in time leaves it:
    // the best level the boards show an installation.
    void paidWin(const std::string& unityId, const std::string& game, int level) {
        testsupport::paidWin(*storage_, unityId, game, level);
    }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<server::Storage> storage_;
    std::unique_ptr<server::Service> service_;
    std::unique_ptr<server::HttpServer> http_;
};

}  // namespace testsupport
