// The HTTP client's transport on the desktop: libcurl's multi interface
// (HttpTransport.web.cpp is the browser's fetch).
#include <curl/curl.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/base/Error.h"
#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"

// libcurl's RTMP and LDAP back ends bring in a second TLS library that this client
// never uses (its TLS is OpenSSL's). Left alone, that library initialises itself the
// moment it is loaded: it reads its system priority file, loads the list of PKCS#11
// modules and builds its ASN.1 tables, about 0.8 MB of memory for nothing. A program
// that defines this function (the library's own documented way out, exported from the
// executable by platform/CMakeLists.txt) skips that start; anything that does use the
// library initialises it explicitly, as it must anyway.
extern "C" __attribute__((visibility("default"))) int _gnutls_global_init_skip() { return 1; }

namespace engine {

namespace {

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // libcurl's TLS start loads the texts of every crypto-library error, about
        // 0.5 MB of tables kept for the whole run, for messages this client shows only
        // when a TLS set-up fails. Without them such a message names the error by its
        // code ("lib(N)::reason(M)"); TLS protocol errors keep their texts. It must come
        // before libcurl's own start, which would load them once and for all.
        OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS, nullptr);
        curl_global_init(CURL_GLOBAL_DEFAULT);
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        if (!(info->features & CURL_VERSION_ASYNCHDNS)) {
            Log::warning("libcurl has no asynchronous resolver: name lookups will hold up the frame");
        }
    });
}

HttpFailure failureOf(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return HttpFailure::kNameResolution;
        case CURLE_COULDNT_CONNECT:
            return HttpFailure::kConnect;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailure::kTimeout;
        default:
            return HttpFailure::kOther;
    }
}

}  // namespace

struct HttpClient::Request {
    CURL* easy = nullptr;
    Pending<HttpResult> pending;
    std::string body;
    std::size_t maximumBodyBytes = 0;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;

    ~Request() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    static std::size_t write(char* data, std::size_t size, std::size_t count, void* self) {
        auto* r = static_cast<Request*>(self);
        std::size_t n = size * count;
        if (r->body.size() + n > r->maximumBodyBytes) {
            r->tooLarge = true;
            return 0;  // ends the transfer with CURLE_WRITE_ERROR
        }
        r->body.append(data, n);
        return n;
    }
};

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Request>> requests;
};

HttpClient::HttpClient(Engine* engine, Options options)
    : impl_(std::make_unique<Impl>()), options_(options), engine_(engine) {
    initialiseCurlOnce();
    impl_->multi = curl_multi_init();
    if (!impl_->multi) throw Error("the HTTP client could not be set up");
    if (engine_) engine_->addSystem(this);
    bound_.emplace(this);
}

HttpClient::~HttpClient() {
    if (engine_) engine_->removeSystem(this);
    bound_.reset();
    // Whoever still waits learns that the request is over.
    for (auto& [easy, request] : impl_->requests) {
        curl_multi_remove_handle(impl_->multi, easy);
        request->pending.resolve(HttpResult::failed(HttpFailure::kOther, "the HTTP client was shut down"));
    }
    impl_->requests.clear();
    curl_multi_cleanup(impl_->multi);
}

Pending<HttpResult> HttpClient::transfer(const std::string& url, const std::string* postBody, const Options& options,
                                         const HttpHeaders& headers) {
    auto request = std::make_unique<Request>();
    Pending<HttpResult> pending = request->pending;
    request->maximumBodyBytes = options.maximumBodyBytes;
    CURL* easy = curl_easy_init();
    if (!easy) {
        pending.resolve(HttpResult::failed(HttpFailure::kOther, "the HTTP request could not be set up"));
        return pending;
    }
    request->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max(1.0, options.connectTimeoutSeconds * 1000.0)));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, options.stallTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Request::write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    if (postBody) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, postBody->c_str());
        // libcurl would add "Expect: 100-continue" to larger bodies and then wait for
        // an answer that few servers give. libcurl's own Content-Type for a posted
        // body is "application/x-www-form-urlencoded".
        request->headers = curl_slist_append(request->headers, "Expect:");
    }
    for (const auto& [name, value] : headers) {
        // "Name;" is libcurl's way of sending a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        request->headers = curl_slist_append(request->headers, line.c_str());
    }
    if (request->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request->headers);
    if (curl_multi_add_handle(impl_->multi, easy) != CURLM_OK) {
        pending.resolve(HttpResult::failed(HttpFailure::kOther, "the HTTP request could not be started"));
        return pending;
    }
    impl_->requests.emplace(easy, std::move(request));
    return pending;
}

void HttpClient::poll() {
    if (impl_->requests.empty()) return;
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        CURLcode code = msg->data.result;
        auto it = impl_->requests.find(easy);
        if (it == impl_->requests.end()) continue;
        std::unique_ptr<Request> request = std::move(it->second);
        impl_->requests.erase(it);
        curl_multi_remove_handle(impl_->multi, easy);

        HttpResult result;
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            result = HttpResult::reply(status, std::move(request->body));
        } else if (request->tooLarge) {
            result = HttpResult::failed(HttpFailure::kOther, "the reply is larger than " +
                                                                 std::to_string(request->maximumBodyBytes) + " bytes");
        } else {
            std::string text = request->errorText[0] ? request->errorText : curl_easy_strerror(code);
            result = HttpResult::failed(failureOf(code), std::move(text));
        }
        request->pending.resolve(std::move(result));
    }
}

std::size_t HttpClient::inFlight() const { return impl_->requests.size(); }

}  // namespace engine
