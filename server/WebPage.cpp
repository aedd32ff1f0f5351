#include "server/WebPage.h"

namespace server {

namespace http = boost::beast::http;

namespace {

const char kHtml[] =
#include "web_withdraws.html.inc"
    ;
const char kScript[] =
#include "web_withdraws.js.inc"
    ;
const char kStyle[] =
#include "web_withdraws.css.inc"
    ;

}  // namespace

HttpResponse webAsset(const HttpRequest& request, const std::string& name) {
    const char* body = nullptr;
    const char* type = nullptr;
    if (name == "withdraws.html") {
        body = kHtml;
        type = "text/html; charset=utf-8";
    } else if (name == "withdraws.js") {
        body = kScript;
        type = "text/javascript; charset=utf-8";
    } else if (name == "withdraws.css") {
        body = kStyle;
        type = "text/css; charset=utf-8";
    } else {
        return textResponse(request, http::status::not_found, "Nothing is served at this address.");
    }
    HttpResponse response{http::status::ok, request.version()};
    response.set(http::field::content_type, type);
    // Only our own script and style may run on the page, and no other site may frame it.
    response.set("Content-Security-Policy",
                 "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self'; "
                 "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Referrer-Policy", "no-referrer");
    response.set(http::field::cache_control, "no-cache");
    response.keep_alive(request.keep_alive());
    response.body() = body;
    response.prepare_payload();
    return response;
}

}  // namespace server
