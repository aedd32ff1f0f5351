// The service's addresses as rows of a table: a path pattern, the methods it answers,
// and the call that serves it. A new endpoint is one row, and the table reads as the
// list of endpoints it is.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/HttpServer.h"

namespace server {

enum class Methods {
    kGet,      // GET, and HEAD with the same header and no body
    kGetOnly,  // GET alone: a probe of the address must not have the request's effects
    kPost,
};

bool allows(Methods methods, boost::beast::http::verb verb);

// The decoded segments of a path; a trailing "/" gives a last empty segment, "/" one
// empty segment. Nothing when the path does not start with "/", holds a broken escape
// or is not UTF-8 once decoded.
std::optional<std::vector<std::string>> splitPath(std::string_view path);

// What a route's call gets: the request, its client, the segments the pattern's
// "{name}" parts took, and the query's fields.
struct RouteCall {
    const HttpRequest& request;
    const HttpClient& client;
    const std::map<std::string, std::string>& query;
    std::vector<std::pair<std::string_view, std::string>> captured;

    // The segment a "{name}" part took; empty for a name the pattern does not have.
    const std::string& operator[](std::string_view name) const;
};

template <class Owner>
struct Route {
    Methods methods;
    // "/withdraws/{id}/{game}": literal segments and "{name}" parts that take one
    // segment each (an empty one too).
    std::string_view pattern;
    HttpResponse (*serve)(Owner&, const RouteCall&);
    // An answer from memory alone, given on a network thread; nothing hands the request
    // to serve on a storage thread.
    // It gets no client address and no query.
    std::optional<HttpResponse> (*quick)(Owner&, const RouteCall&) = nullptr;
};

// True when the pattern takes these segments; the "{name}" parts' segments go to captured.
bool matchPattern(std::string_view pattern, const std::vector<std::string>& segments,
                  std::vector<std::pair<std::string_view, std::string>>* captured);

// The methods of an address as an Allow header's value ("GET, HEAD, POST").
std::string allowedMethods(const std::vector<Methods>& methods);
// 405 naming in Allow what the address does answer, as HTTP asks of a 405.
HttpResponse methodNotAllowed(const HttpRequest& request, const std::vector<Methods>& methods);

// The row that serves the request: the first row whose pattern takes the path decides
// the address, and of the rows with that same pattern the one that allows the method
// serves. `matched` tells an address that is served (though perhaps not by this
// method) from one that is not.
template <class Owner>
const Route<Owner>* findRoute(const std::vector<Route<Owner>>& routes, const std::vector<std::string>& segments,
                              boost::beast::http::verb verb, bool* matched,
                              std::vector<std::pair<std::string_view, std::string>>* captured) {
    *matched = false;
    for (const Route<Owner>& row : routes) {
        if (!matchPattern(row.pattern, segments, captured)) continue;
        *matched = true;
        for (const Route<Owner>& same : routes)
            if (same.pattern == row.pattern && allows(same.methods, verb)) return &same;
        return nullptr;
    }
    return nullptr;
}

// The reply of the row that serves the request; 405 for an address served to other
// methods; nothing for an address the table does not have. `pattern`, when given, gets
// the serving row's pattern before its call runs (for a failure's log line).
template <class Owner>
std::optional<HttpResponse> dispatch(const std::vector<Route<Owner>>& routes, Owner& owner, const HttpRequest& request,
                                     const HttpClient& client, const std::vector<std::string>& segments,
                                     const std::map<std::string, std::string>& query,
                                     std::string_view* pattern = nullptr) {
    RouteCall call{request, client, query, {}};
    bool matched = false;
    const Route<Owner>* row = findRoute(routes, segments, request.method(), &matched, &call.captured);
    if (row && pattern) *pattern = row->pattern;
    if (row) return row->serve(owner, call);
    if (matched) {
        // Every row of the pattern that took the path: together they are what it answers.
        std::vector<Methods> methods;
        std::vector<std::pair<std::string_view, std::string>> ignored;
        std::string_view first;
        for (const Route<Owner>& r : routes) {
            if (first.empty() && matchPattern(r.pattern, segments, &ignored)) first = r.pattern;
            if (!first.empty() && r.pattern == first) methods.push_back(r.methods);
        }
        return methodNotAllowed(request, methods);
    }
    return std::nullopt;
}

// The quick answer of the row that serves the request, if it has one and gives one.
template <class Owner>
std::optional<HttpResponse> dispatchQuick(const std::vector<Route<Owner>>& routes, Owner& owner,
                                          const HttpRequest& request, const std::vector<std::string>& segments) {
    static const HttpClient kNoClient;
    static const std::map<std::string, std::string> kNoQuery;
    RouteCall call{request, kNoClient, kNoQuery, {}};
    bool matched = false;
    const Route<Owner>* row = findRoute(routes, segments, request.method(), &matched, &call.captured);
    if (!row || !row->quick) return std::nullopt;
    return row->quick(owner, call);
}

}  // namespace server
