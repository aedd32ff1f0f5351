// The HTTP client's transport in a browser: fetch, same origin only (a request to
// another origin fails like a refused connection rather than asking for CORS). The
// reply waits in the page until the next poll, so requests end on the frame as on
// the desktop. What reaches the game matches the desktop client's: the status and
// body of any reply, a transport failure otherwise; no byte for the stall time ends
// a request as kTimeout; a body over the limit ends it as kOther. Redirects are not
// followed, and as the browser hides a redirect's reply from the page, one ends the
// request as kOther.
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "platform/base/Error.h"
#include "platform/net/HttpClient.h"

namespace {
// clang-format off
EM_JS(void, fz_http_start, (int id, const char* url, const char* body, int bodyLength, int post,
                            const char* headers, double connectMs, double stallMs, double maximumBytes), {
    var requests = Module.fzHttp || (Module.fzHttp = {});
    var state = {done: false, status: 0, failure: 0, error: "", body: null};
    requests[id] = state;
    var controller = new AbortController();
    state.abort = function() { controller.abort(); };
    var timer = 0;
    var why = 0;
    var guard = function(ms, kind) {
        clearTimeout(timer);
        timer = setTimeout(function() { why = kind; controller.abort(); }, ms);
    };
    var finish = function(failure, error) {
        clearTimeout(timer);
        state.failure = failure;
        state.error = error;
        state.done = true;
    };
    var init = {method: post ? "POST" : "GET", mode: "same-origin", credentials: "same-origin", redirect: "manual",
                cache: "no-store", signal: controller.signal, headers: {}};
    var lines = UTF8ToString(headers).split("\n");
    for (var i = 0; i + 1 < lines.length; i += 2) init.headers[lines[i]] = lines[i + 1];
    if (post) {
        init.headers["Content-Type"] = "application/x-www-form-urlencoded";
        init.body = HEAPU8.slice(body, body + bodyLength);
    }
    // Until the reply's head comes, the longer of the two guards: the browser does not
    // tell a connection from the wait for an answer.
    guard(Math.max(connectMs, stallMs), 3);
    fetch(UTF8ToString(url), init).then(function(response) {
        if (response.type === "opaqueredirect") {
            finish(4, "the reply is a redirect, which a page is not shown");
            return;
        }
        state.status = response.status;
        var reader = response.body ? response.body.getReader() : null;
        var chunks = [];
        var total = 0;
        var pump = function() {
            if (!reader) return Promise.resolve();
            guard(stallMs, 3);
            return reader.read().then(function(r) {
                if (r.done) return;
                total += r.value.length;
                if (total > maximumBytes) {
                    why = 5;
                    controller.abort();
                    throw new Error("too large");
                }
                chunks.push(r.value);
                return pump();
            });
        };
        return pump().then(function() {
            var all = new Uint8Array(total);
            var at = 0;
            chunks.forEach(function(c) { all.set(c, at); at += c.length; });
            state.body = all;
            finish(0, "");
        });
    }).catch(function(e) {
        if (state.done) return;
        if (why === 3) finish(3, "no byte came for " + Math.round(stallMs / 1000) + " seconds");
        else if (why === 5) finish(4, "the reply is larger than " + maximumBytes + " bytes");
        else if (why === 6) finish(4, "the request was cancelled");
        else finish(2, "the connection failed (" + (e && e.message ? e.message : e) + ")");
    });
});

EM_JS(int, fz_http_done, (int id), { var s = Module.fzHttp[id]; return s && s.done ? 1 : 0; });
EM_JS(int, fz_http_failure, (int id), { return Module.fzHttp[id].failure; });
EM_JS(int, fz_http_status, (int id), { return Module.fzHttp[id].status; });
EM_JS(int, fz_http_body_length, (int id), { var b = Module.fzHttp[id].body; return b ? b.length : 0; });
EM_JS(void, fz_http_copy_body, (int id, unsigned char* out), {
    var b = Module.fzHttp[id].body;
    if (b) HEAPU8.set(b, out);
});
EM_JS(char*, fz_http_error, (int id), { return fzNewString(Module.fzHttp[id].error); });
EM_JS(void, fz_http_forget, (int id, int cancel), {
    var s = Module.fzHttp[id];
    if (s && cancel && !s.done) s.abort();
    delete Module.fzHttp[id];
});
// clang-format on

// The desktop client's kinds, by the numbers the page uses.
engine::HttpFailure failureOf(int code) {
    switch (code) {
        case 2:
            return engine::HttpFailure::kConnect;
        case 3:
            return engine::HttpFailure::kTimeout;
        default:
            return engine::HttpFailure::kOther;
    }
}
}  // namespace

namespace engine {

struct HttpClient::Request {
    Pending<HttpResult> pending;
};

struct HttpClient::Impl {
    int nextId = 1;
    std::unordered_map<int, std::unique_ptr<Request>> requests;
};

HttpClient::HttpClient(Engine* engine, Options options)
    : impl_(std::make_unique<Impl>()), options_(options), engine_(engine) {
    if (engine_) engine_->addSystem(this);
    bound_.emplace(this);
}

HttpClient::~HttpClient() {
    if (engine_) engine_->removeSystem(this);
    bound_.reset();
    for (auto& [id, request] : impl_->requests) {
        fz_http_forget(id, 1);
        request->pending.resolve(HttpResult::failed(HttpFailure::kOther, "the HTTP client was shut down"));
    }
    impl_->requests.clear();
}

Pending<HttpResult> HttpClient::transfer(const std::string& url, const std::string* postBody, const Options& options,
                                         const HttpHeaders& headers) {
    auto request = std::make_unique<Request>();
    Pending<HttpResult> pending = request->pending;
    // Names and values were checked for line breaks, so a line each is safe.
    std::string lines;
    for (const auto& [name, value] : headers) lines += name + "\n" + value + "\n";
    const int id = impl_->nextId++;
    fz_http_start(id, url.c_str(), postBody ? postBody->data() : "", postBody ? static_cast<int>(postBody->size()) : 0,
                  postBody ? 1 : 0, lines.c_str(), options.connectTimeoutSeconds * 1000.0,
                  static_cast<double>(options.stallTimeoutSeconds) * 1000.0,
                  static_cast<double>(options.maximumBodyBytes));
    impl_->requests.emplace(id, std::move(request));
    return pending;
}

void HttpClient::poll() {
    for (auto it = impl_->requests.begin(); it != impl_->requests.end();) {
        const int id = it->first;
        if (fz_http_done(id) == 0) {
            ++it;
            continue;
        }
        std::unique_ptr<Request> request = std::move(it->second);
        it = impl_->requests.erase(it);
        HttpResult result;
        if (fz_http_failure(id) == 0) {
            std::string body(static_cast<std::size_t>(fz_http_body_length(id)), '\0');
            fz_http_copy_body(id, reinterpret_cast<unsigned char*>(body.data()));
            result = HttpResult::reply(fz_http_status(id), std::move(body));
        } else {
            const std::unique_ptr<char, decltype(&std::free)> text(fz_http_error(id), &std::free);
            result = HttpResult::failed(failureOf(fz_http_failure(id)), text ? text.get() : "");
        }
        fz_http_forget(id, 0);
        request->pending.resolve(std::move(result));
    }
}

std::size_t HttpClient::inFlight() const { return impl_->requests.size(); }

}  // namespace engine
