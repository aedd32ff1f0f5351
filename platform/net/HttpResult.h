// What an HTTP request ends as: a transport failure (no connection, name not
// resolved, connection broken, timed out) with its text, or a reply with its status
// and body. The status is carried, not judged: a 500 with an HTML page is a reply.
#pragma once

#include <string>

namespace engine {

enum class HttpFailure {
    kNone,            // a reply arrived
    kNameResolution,  // the host name could not be resolved
    kConnect,         // no connection could be made (refused, unreachable, connect time-out)
    kTimeout,         // the stall guard ended it: no byte for too long
    kOther,           // anything else the transport reports (TLS, broken connection, bad address)
};

struct HttpResult {
    HttpFailure failure = HttpFailure::kNone;
    std::string error;  // the transport's failure text; empty for a reply
    long status = 0;    // the HTTP status of a reply
    std::string body;   // the body of a reply, as received

    bool isReply() const { return failure == HttpFailure::kNone; }
    bool transportFailed() const { return failure != HttpFailure::kNone; }

    static HttpResult reply(long status, std::string body) {
        HttpResult r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }
    static HttpResult failed(HttpFailure kind, std::string text) {
        HttpResult r;
        r.failure = kind;
        r.error = std::move(text);
        return r;
    }
};

}  // namespace engine
