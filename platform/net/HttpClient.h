// The HTTP client: libcurl's multi interface, polled once per frame without ever
// waiting (libcurl's threaded resolver keeps name lookups off the frame). A request
// returns a Pending<HttpResult> that a routine awaits:
//
//   HttpResult r = co_await HttpClient::current().get(url);
//   if (r.transportFailed()) Log::error(r.error); else use(r.body);
//
// TLS peer and host verification are always on. Every request has a connect
// time-out and a stall guard (no byte for so many seconds ends it), so none stays
// open for ever; hitting either is a transport failure like any other. Redirects are
// not followed: the redirect reply itself is the reply.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Uri.h"
#include "platform/core/Changes.h"
#include "platform/core/Engine.h"
#include "platform/core/Locator.h"
#include "platform/core/Pending.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpResult.h"

namespace engine {

// Extra request headers, name and value, sent in this order.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

class HttpClient : public EngineSystem, public Locator<HttpClient> {
  public:
    struct Options {
        double connectTimeoutSeconds = 30;
        long stallTimeoutSeconds = 60;  // seconds without a byte
        std::size_t maximumBodyBytes = 16u << 20;
    };
    // The time-outs from the settings kHttpConnectTimeout and kHttpStallTimeout.
    static Options optionsFromSettings(const Settings& settings);

    // With an engine, the client registers itself as one of its systems and is polled
    // every frame; without one, whoever owns it calls poll().
    explicit HttpClient(Engine* engine = nullptr, Options options = optionsFromSettings(Settings::global()));
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The client of this process (the last one made); throws engine::Error if none lives.
    static HttpClient& current();

    Pending<HttpResult> get(const std::string& url);
    // A GET with time-outs of its own (a quick connectivity check, say).
    Pending<HttpResult> get(const std::string& url, const Options& options);
    Pending<HttpResult> get(const std::string& url, const HttpHeaders& headers);
    // POST of an "application/x-www-form-urlencoded" body, UTF-8, fields in order.
    Pending<HttpResult> postForm(const std::string& url, const HttpForm& fields);
    Pending<HttpResult> postForm(const std::string& url, const HttpForm& fields, const HttpHeaders& headers);

    // Moves every transfer on as far as it can go without waiting and resolves the
    // requests that have ended.
    void poll();
    std::size_t inFlight() const;

    const Options& options() const { return options_; }
    // Applies to requests made from now on.
    void setOptions(Options options) { options_ = options; }

    // A reply may come any moment: the loop keeps stepping to hand it over (a socket
    // is not an event it can sleep on), and steps once more after one came, for
    // whoever reads the reply in their own step rather than awaiting it.
    void afterEvents(Engine& engine) override {
        const std::size_t before = inFlight();
        poll();
        if (inFlight() > 0) Changes::busy();
        if (inFlight() < before) engine.time().wakeWithin(0.0);
    }

  private:
    struct Request;
    struct Impl;
    Pending<HttpResult> start(const std::string& url, const std::string* postBody, const Options& options,
                              const HttpHeaders& headers = {});
    // The transport's part of start: the request, checked, on its way.
    Pending<HttpResult> transfer(const std::string& url, const std::string* postBody, const Options& options,
                                 const HttpHeaders& headers);

    std::unique_ptr<Impl> impl_;
    Options options_;
    Engine* engine_;
    // Bound once the client works, and undone before the transfers end.
    std::optional<Binding> bound_;
};

}  // namespace engine
