/*
 * Serves the web pages from text compiled into the program, so a request reads no file from disk.
 * A name is looked up in a fixed table that gives the body and its content type, and each asset
 * found goes out with the same security and caching headers.
 */
#include "server/WebPage.h"

namespace server {

namespace http = boost::beast::http;

namespace {

// The included text becomes the array's initializer, so each .inc file must hold C++ string
// literals and not raw HTML, script or CSS.
const char kHtml[] =
#include "web_withdraws.html.inc"
    ;
const char kScript[] =
#include "web_withdraws.js.inc"
    ;
const char kStyle[] =
#include "web_withdraws.css.inc"
    ;
const char kBoardHtml[] =
#include "web_leaderboard.html.inc"
    ;
const char kBoardScript[] =
#include "web_leaderboard.js.inc"
    ;
const char kBoardStyle[] =
#include "web_leaderboard.css.inc"
    ;

}  // namespace

HttpResponse webAsset(const HttpRequest& request, const std::string& name) {
    struct Asset {
        const char* name;
        const char* body;
        const char* type;
    };
    static const Asset kAssets[] = {
        {"withdraws.html", kHtml, "text/html; charset=utf-8"},
        {"withdraws.js", kScript, "text/javascript; charset=utf-8"},
        {"withdraws.css", kStyle, "text/css; charset=utf-8"},
        {"leaderboard.html", kBoardHtml, "text/html; charset=utf-8"},
        {"leaderboard.js", kBoardScript, "text/javascript; charset=utf-8"},
        {"leaderboard.css", kBoardStyle, "text/css; charset=utf-8"},
    };
    // Only an exact match counts, so a name with a folder or "../" in it ends in the 404 below.
    const Asset* asset = nullptr;
    for (const auto& a : kAssets)
        if (name == a.name) asset = &a;
    if (!asset) return textResponse(request, http::status::not_found, "Nothing is served at this address.");
    const char* body = asset->body;
    const char* type = asset->type;
    HttpResponse response{http::status::ok, request.version()};
    response.set(http::field::content_type, type);
    // Only our own script and style may run on the page, and no other site may frame it.
    response.set("Content-Security-Policy",
                 "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self'; "
                 "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    // Browsers then keep to the declared type, so a wrong type in the table would stop a script or
    // style sheet from loading.
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Referrer-Policy", "no-referrer");
    // A cache may keep a copy but must ask again before using it, so a page is not paired with an
    // old script after an upgrade.
    response.set(http::field::cache_control, "no-cache");
    response.keep_alive(request.keep_alive());
    response.body() = body;
    // Sets the length header from the body, so it must follow the assignment of the body.
    response.prepare_payload();
    return response;
}

}  // namespace server
