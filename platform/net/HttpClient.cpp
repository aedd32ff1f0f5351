#include "platform/net/HttpClient.h"

#include <cmath>
#include <cstring>

#include "platform/base/Error.h"

namespace engine {

namespace {

// A token for the name (RFC 9110) and no control bytes but tab in the value.
bool validHeader(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
        if (c <= 32 || c >= 127 || std::strchr("()<>@,;:\\\"/[]?={}", c) != nullptr) return false;
    }
    for (unsigned char c : value) {
        if ((c < 32 && c != '\t') || c == 127) return false;
    }
    return true;
}

}  // namespace

HttpClient::Options HttpClient::optionsFromSettings(const Settings& settings) {
    Options o;
    double connect = settings.getNumber(setting::kHttpConnectTimeout, o.connectTimeoutSeconds);
    double stall = settings.getNumber(setting::kHttpStallTimeout, static_cast<double>(o.stallTimeoutSeconds));
    // A guard of zero or less would switch the guard off: keep the default then.
    if (connect > 0) o.connectTimeoutSeconds = connect;
    if (stall >= 1) o.stallTimeoutSeconds = static_cast<long>(std::lround(stall));
    return o;
}

HttpClient& HttpClient::current() {
    HttpClient* client = currentOrNull();
    if (!client) throw Error("no HTTP client is running");
    return *client;
}

Pending<HttpResult> HttpClient::get(const std::string& url) { return start(url, nullptr, options_); }

Pending<HttpResult> HttpClient::get(const std::string& url, const Options& options) {
    return start(url, nullptr, options);
}

Pending<HttpResult> HttpClient::get(const std::string& url, const HttpHeaders& headers) {
    return start(url, nullptr, options_, headers);
}

Pending<HttpResult> HttpClient::postForm(const std::string& url, const HttpForm& fields) {
    std::string body = encodeForm(fields);
    return start(url, &body, options_);
}

Pending<HttpResult> HttpClient::postForm(const std::string& url, const HttpForm& fields, const HttpHeaders& headers) {
    std::string body = encodeForm(fields);
    return start(url, &body, options_, headers);
}

Pending<HttpResult> HttpClient::start(const std::string& url, const std::string* postBody, const Options& options,
                                      const HttpHeaders& headers) {
    // Started in the middle of a frame, after this frame's poll: the next frame hands
    // the reply on, or the failure that comes at once.
    Changes::busy();
    // A line break in a name or value would let it add headers (or a body) of its
    // own; such a request is not sent at all.
    for (const auto& [name, value] : headers) {
        if (!validHeader(name, value)) {
            Pending<HttpResult> refused;
            refused.resolve(HttpResult::failed(HttpFailure::kOther, "the header \"" + name + "\" is not valid"));
            return refused;
        }
    }
    return transfer(url, postBody, options, headers);
}

}  // namespace engine
