/*
 * Turns a request path into decoded segments, compares them one by one with the parts of a route
 * pattern, and words the 405 reply when a method does not fit. Captured values are copies, but
 * their names are views into the pattern's text, so that text must outlive them.
 */
#include "server/RouteTable.h"

#include "platform/base/Uri.h"
#include "platform/base/Utf8.h"

namespace server {

namespace http = boost::beast::http;

bool allows(Methods methods, http::verb verb) {
    switch (methods) {
        case Methods::kGet:
            return verb == http::verb::get || verb == http::verb::head;
        case Methods::kGetOnly:
            return verb == http::verb::get;
        case Methods::kPost:
            return verb == http::verb::post;
    }
    return false;
}

// The path is cut at "/" before decoding, so an escaped slash stays inside its segment. Empty
// segments are kept: "/" gives one empty segment, and "/play/" gives "play" and "".
std::optional<std::vector<std::string>> splitPath(std::string_view path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::vector<std::string> segments;
    std::size_t start = 1;
    for (;;) {
        const std::size_t end = path.find('/', start);
        auto segment =
            engine::tryUnescapeDataString(path.substr(start, end == std::string_view::npos ? end : end - start));
        if (!segment || !engine::text::Utf8::isValid(*segment)) return std::nullopt;
        segments.push_back(std::move(*segment));
        if (end == std::string_view::npos) return segments;
        start = end + 1;
    }
}

const std::string& RouteCall::operator[](std::string_view name) const {
    // Static because a reference is returned: a name that was not captured reads as an empty
    // string.
    static const std::string kNone;
    for (const auto& [part, value] : captured)
        if (part == name) return value;
    return kNone;
}

// captured must not be null, and may hold the first captures even when the result is false.
// "/a/{id}" against "a", "7" captures id as "7"; an empty segment is captured too.
bool matchPattern(std::string_view pattern, const std::vector<std::string>& segments,
                  std::vector<std::pair<std::string_view, std::string>>* captured) {
    captured->clear();
    std::size_t start = 1, index = 0;
    for (;; ++index) {
        const std::size_t end = pattern.find('/', start);
        const std::string_view part = pattern.substr(start, end == std::string_view::npos ? end : end - start);
        if (index >= segments.size()) return false;
        if (part.size() >= 2 && part.front() == '{' && part.back() == '}')
            captured->emplace_back(part.substr(1, part.size() - 2), segments[index]);
        else if (part != segments[index])
            return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // index is at the pattern's last part here, so leftover segments mean no match.
    return index + 1 == segments.size();
}

std::string allowedMethods(const std::vector<Methods>& methods) {
    bool get = false, head = false, post = false;
    for (Methods m : methods) {
        // Both GET kinds allow GET, but only kGet adds HEAD.
        get = get || m != Methods::kPost;
        head = head || m == Methods::kGet;
        post = post || m == Methods::kPost;
    }
    std::string out;
    auto add = [&out](bool on, const char* name) {
        if (!on) return;
        if (!out.empty()) out += ", ";
        out += name;
    };
    add(get, "GET");
    add(head, "HEAD");
    add(post, "POST");
    return out;
}

HttpResponse methodNotAllowed(const HttpRequest& request, const std::vector<Methods>& methods) {
    auto response = textResponse(request, http::status::method_not_allowed, "That method is not served here.");
    response.set(http::field::allow, allowedMethods(methods));
    return response;
}

}  // namespace server
