/*
 * Counts replies in memory and writes them, with figures gathered elsewhere, as one text page for
 * a scraper. A reply is passed on to the shared stats and then counted in the shard of the calling
 * thread, under that shard's own lock. A scrape adds the shards together, sorts the stats' named
 * counts into refusals and errors by their prefix, and appends the histograms, gauges and info
 * lines. The page is built anew for each scrape, and reading it resets nothing.
 */
#include "server/Metrics.h"

#include <cstdio>

#include "BuildSettings.h"  // generated
#include "server/RouteTable.h"
#include "server/StoreFigures.h"

namespace server {

namespace http = boost::beast::http;

namespace {

// Stand-ins for a route where no pattern serves: the address is nobody's, or the request
// could not be read at all.
constexpr std::string_view kNoRoute = "(none)";
constexpr std::string_view kUnread = "(unread)";

// Deals shards out in turn: a thread takes the next number at its first call and keeps that shard
// for life. With 16 shards the 17th thread shares with the first, which is why a shard still needs
// its mutex. Relaxed order is enough, since the counter guards no other data.
std::size_t shardOfThisThread(std::size_t shards) {
    static std::atomic<std::size_t> next{0};
    thread_local const std::size_t mine = next.fetch_add(1, std::memory_order_relaxed) % shards;
    return mine;
}

// Cuts the query off: "/metrics?x=1" gives "/metrics". Without a '?' find returns npos and substr
// keeps the whole target. The result points into the request and must not outlive it.
std::string_view pathOf(const HttpRequest& request) {
    std::string_view target = request.target();
    return target.substr(0, target.find('?'));
}

// A label's value in the text format: backslash, quote and line break escaped.
std::string escaped(std::string_view value) {
    std::string out;
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// The method's own name for the ones HTTP defines; anything else a client made up is
// one "OTHER", so that a client cannot put text of its own into a label.
std::string_view methodName(int verb) {
    const auto v = static_cast<http::verb>(verb);
    if (v == http::verb::unknown) return "OTHER";
    return http::to_string(v);
}

// Nine significant digits at most, so 0.005 stays "0.005" and a large sum turns to exponent form.
// The longest such text fits well within the 32 bytes.
std::string number(double value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.9g", value);
    return text.data();
}

// The two heading lines of a metric, which have to come before its samples. The help text is
// written unescaped, so it must hold no line break or backslash.
void family(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
    out.append("# HELP ").append(name).append(" ").append(help).append("\n");
    out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

void histogram(std::string& out, std::string_view name, std::string_view help, const Histogram& h) {
    family(out, name, "histogram", help);
    // One snapshot feeds all the lines below, so the "+Inf" bucket and _count agree even while
    // other threads go on recording.
    const Histogram::Snapshot s = h.snapshot();
    const std::string prefix(name);
    // The format wants cumulative buckets: a value counted under one bound is counted again under
    // each higher one. The atOrBelow figures are written as they come, with no summing here.
    for (std::size_t i = 0; i < s.upperBounds.size(); ++i)
        out += prefix + "_bucket{le=\"" + number(s.upperBounds[i]) + "\"} " + std::to_string(s.atOrBelow[i]) + "\n";
    out += prefix + "_bucket{le=\"+Inf\"} " + std::to_string(s.count) + "\n";
    out += prefix + "_sum " + number(s.sum) + "\n";
    out += prefix + "_count " + std::to_string(s.count) + "\n";
}

}  // namespace

// The stats are held by reference and must outlive this object; the two callbacks are owned.
Metrics::Metrics(RequestStats& stats, RouteOf routeOf, std::function<std::size_t()> keyGeneration)
    : stats_(stats), routeOf_(std::move(routeOf)), keyGeneration_(std::move(keyGeneration)) {}

// A null request stands for one that could not be read: it is counted under "(unread)" with the
// method "OTHER".
void Metrics::replied(const HttpRequest* request, const HttpResponse& response) {
    stats_.replied(request, response);
    std::string_view route = kUnread;
    int method = static_cast<int>(http::verb::unknown);
    if (request) {
        method = static_cast<int>(request->method());
        // The key keeps a view, not a copy, so it takes the constant kPath or the route's pattern
        // and never the path itself, which dies with the request. It also keeps the map small, as
        // clients can make up paths without end.
        route = pathOf(*request) == kPath ? kPath : routeOf_(*request);
        if (route.empty()) route = kNoRoute;
    }
    // The route is matched before the lock is taken, so the lock covers no more than the map
    // update.
    Shard& shard = shards_[shardOfThisThread(kShards)];
    std::lock_guard lock(shard.mutex);
    ++shard.replies[Key{route, method, response.result_int()}];
}

void Metrics::failed(std::string_view kind) { stats_.failed(kind); }

std::string Metrics::text() const {
    std::map<Key, std::uint64_t> replies;
    // Locks one shard at a time, so a scrape never stops all the counting threads at once. A reply
    // counted meanwhile in a shard already read shows up in the next scrape.
    for (Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        for (const auto& [key, n] : shard.replies) replies[key] += n;
    }
    std::string out;
    family(out, "fizzmarrow_http_replies_total", "counter",
           "Replies sent since the start, by the pattern of the route that served the request, method and status.");
    for (const auto& [key, n] : replies) {
        const auto& [route, method, status] = key;
        out += "fizzmarrow_http_replies_total{route=\"" + escaped(route) + "\",method=\"" +
               std::string(methodName(method)) + "\",status=\"" + std::to_string(status) + "\"} " + std::to_string(n) +
               "\n";
    }

    // The service's counts name a refusal "refusal STATUS REASON" and an error "error KIND".
    const auto counted = stats_.sinceStart();
    family(out, "fizzmarrow_http_refusals_total", "counter",
           "Requests refused since the start (4xx, 503), by status and reason; every number in a reason is N.");
    for (const auto& [name, n] : counted) {
        constexpr std::string_view kRefusal = "refusal ";
        // rfind from position 0 is a prefix test; names of other kinds are passed over.
        if (name.rfind(kRefusal, 0) != 0) continue;
        std::string_view rest = std::string_view(name).substr(kRefusal.size());
        std::string_view status;
        // "refusal 404 no such page" gives the status "404" and the reason "no such page". When
        // the rest does not start with three digits and a blank, the status label stays empty and
        // the whole rest becomes the reason.
        if (const auto blank = rest.find(' ');
            blank == 3 && rest.substr(0, 3).find_first_not_of("0123456789") == std::string_view::npos) {
            status = rest.substr(0, 3);
            rest.remove_prefix(4);
        }
        out += "fizzmarrow_http_refusals_total{status=\"" + std::string(status) + "\",reason=\"" + escaped(rest) +
               "\"} " + std::to_string(n) + "\n";
    }
    family(out, "fizzmarrow_errors_total", "counter", "Requests and connections that failed since the start, by kind.");
    for (const auto& [name, n] : counted) {
        constexpr std::string_view kError = "error ";
        if (name.rfind(kError, 0) != 0) continue;
        out += "fizzmarrow_errors_total{kind=\"" + escaped(std::string_view(name).substr(kError.size())) + "\"} " +
               std::to_string(n) + "\n";
    }

    histogram(out, "fizzmarrow_store_call_seconds",
              "How long a call of the store held a connection, the wait for one included.",
              StoreFigures::callSeconds());
    histogram(out, "fizzmarrow_group_commit_requests", "Withdrawal requests written by one shared commit.",
              StoreFigures::commitSizes());

    // Until watch() has given a front, both gauges are left out rather than shown as 0.
    if (front_) {
        family(out, "fizzmarrow_http_open_connections", "gauge", "Client connections open now.");
        out += "fizzmarrow_http_open_connections " + std::to_string(front_->openConnections()) + "\n";
        family(out, "fizzmarrow_http_requests_in_flight", "gauge", "Requests read whose reply is not yet sent.");
        out += "fizzmarrow_http_requests_in_flight " + std::to_string(front_->requestsInFlight()) + "\n";
    }

    // An info metric carries its facts in the labels; the value 1 is there because a sample needs
    // one.
    family(out, "fizzmarrow_build_info", "gauge", "The service's build; always 1.");
    out += "fizzmarrow_build_info{version=\"" + escaped(engine::build::kVersion) + "\"} 1\n";
    family(out, "fizzmarrow_cipher_key_info", "gauge",
           "The generation of the cipher key in force (1: never rotated); always 1. Never the key.");
    out += "fizzmarrow_cipher_key_info{generation=\"" + std::to_string(keyGeneration_()) + "\"} 1\n";
    return out;
}

// Nothing means the address is not this one and the caller should go on looking; a wrong method on
// this address is already a full reply.
std::optional<HttpResponse> Metrics::answer(const HttpRequest& request) const {
    if (pathOf(request) != kPath) return std::nullopt;
    if (!allows(Methods::kGet, request.method())) return methodNotAllowed(request, {Methods::kGet});
    HttpResponse response = textResponse(request, http::status::ok, text());
    // Set after textResponse so that this type, with the format's version in it, is the one that
    // stands.
    response.set(http::field::content_type, "text/plain; version=0.0.4; charset=utf-8");
    return response;
}

}  // namespace server
