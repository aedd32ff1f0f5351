/*
 * Answers requests for the files of one flat folder, choosing a precompressed copy when the client
 * accepts it. The name is vetted first, then resolved on disk, and both the plain file and a
 * compressed copy pass the same check of where they really lie. The entity tag comes from the size
 * and time of the file chosen, so a client with a current copy gets a 304 without the content
 * being read. Nothing is cached between requests, so a changed file is served at the next one.
 */
#include "server/PlayFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>

namespace server {

namespace http = boost::beast::http;
namespace fs = std::filesystem;

namespace {

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The q-value Accept-Encoding gives a coding (0 when it is not accepted).
double acceptance(std::string_view header, std::string_view coding) {
    // The star's value is kept apart from the named one, because a coding named in the header wins
    // over "*" wherever either stands: "gzip;q=0, *" gives 0 for gzip and 1 for br.
    double star = 0.0;
    std::optional<double> named;
    std::size_t at = 0;
    while (at <= header.size()) {
        std::size_t comma = header.find(',', at);
        std::string_view item =
            header.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        // One past the end marks the last item as done; the loop condition lets at equal the size,
        // so an empty item after a trailing comma is read too and matches nothing.
        at = comma == std::string_view::npos ? header.size() + 1 : comma + 1;
        std::size_t semi = item.find(';');
        std::string token(item.substr(0, semi));
        token.erase(std::remove_if(token.begin(), token.end(), [](unsigned char c) { return std::isspace(c); }),
                    token.end());
        std::transform(token.begin(), token.end(), token.begin(), [](unsigned char c) { return std::tolower(c); });
        // A coding without a q-value counts as fully accepted.
        double q = 1.0;
        if (semi != std::string_view::npos) {
            std::string params(item.substr(semi + 1));
            params.erase(std::remove_if(params.begin(), params.end(), [](unsigned char c) { return std::isspace(c); }),
                         params.end());
            if (params.rfind("q=", 0) == 0) {
                try {
                    // stod throws on text that is no number or is out of range; such a coding is
                    // then treated as not accepted.
                    q = std::stod(params.substr(2));
                } catch (const std::exception&) {
                    q = 0.0;
                }
            }
        }
        if (token == coding) named = q;
        if (token == "*") star = q;
    }
    return named.value_or(star);
}

// The file, if it is a regular file of the folder itself once every link is followed.
std::optional<fs::path> inside(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    // canonical follows links and removes "..", and fails on a path that does not exist. The root
    // has to be resolved as well, or a folder reached through a link would never equal the parent
    // of its own files.
    const fs::path root = fs::canonical(folder, ec);
    if (ec) return std::nullopt;
    const fs::path file = fs::canonical(root / name, ec);
    // Comparing the parent refuses both a file in a subfolder and a link that leads out of the
    // folder.
    if (ec || file.parent_path() != root || !fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

std::optional<std::string> readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    // An empty file is no failure: inserting nothing sets the fail bit of out, not the bad bit of
    // in, and the result is an empty string.
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

// Goes through the comma-separated tags of If-None-Match; "*" matches whatever is there. The tag
// must come with its quotes, as serve builds it.
bool matchesEtag(std::string_view header, const std::string& etag) {
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t comma = header.find(',', at);
        std::string_view item =
            header.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        at = comma == std::string_view::npos ? header.size() : comma + 1;
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        // If-None-Match compares weakly, so a tag that a proxy has marked weak still matches.
        if (item.rfind("W/", 0) == 0) item.remove_prefix(2);
        if (item == "*" || item == etag) return true;
    }
    return false;
}

}  // namespace

const char* PlayFolder::mediaType(const std::string& name) {
    struct Type {
        const char* extension;
        const char* type;
    };
    static const Type kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".webmanifest", "application/manifest+json"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".ogg", "audio/ogg"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
    };
    // The comparison is case-sensitive: "a.PNG" falls through to the general binary type.
    for (const Type& t : kTypes)
        if (endsWith(name, t.extension)) return t.type;
    return "application/octet-stream";
}

// Looks for exactly 16 hex digits between two dots, as in "app.0123456789abcdef.js": the first dot
// is at 3 and the second at 3 + 17 = 20. Digits at the very end, with no dot after them, do not
// count. A true result lets serve mark the file as never changing, so such a name must not be
// reused for new content.
bool PlayFolder::hashedName(const std::string& name) {
    for (std::size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1)) {
        if (dot + 17 >= name.size() || name[dot + 17] != '.') continue;
        const std::string_view digits = std::string_view(name).substr(dot + 1, 16);
        if (std::all_of(digits.begin(), digits.end(),
                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return true;
    }
    return false;
}

HttpResponse PlayFolder::serve(const HttpRequest& request, const std::string& requested) const {
    // From here on the name is not empty, which name.front() below depends on.
    const std::string name = requested.empty() ? "index.html" : requested;
    auto missing = [&request] {
        return textResponse(request, http::status::not_found, "Nothing is served at this address.");
    };
    // One plain name of the folder: no separators, no dot files (nor "." and ".."), no
    // control bytes; the compressed copies are sent only as an encoding of their file.
    if (folder_.empty() || name.front() == '.' || endsWith(name, ".br") || endsWith(name, ".gz") ||
        std::any_of(name.begin(), name.end(),
                    [](unsigned char c) { return c == '/' || c == '\\' || c < 32 || c == 127; })) {
        return missing();
    }
    // The plain file has to exist even when a compressed copy will be sent; a copy left alone is
    // not served.
    const auto file = inside(folder_, name);
    if (!file) return missing();

    const std::string accepted(request[http::field::accept_encoding]);
    std::string coding;
    std::optional<fs::path> chosen = file;
    // The server's order decides, not the client's: br is taken before gzip at any q-value above
    // 0. If the br copy does not exist, gzip gets its turn, and after that the plain file.
    for (const char* c : {"br", "gzip"}) {
        if (acceptance(accepted, c) <= 0.0) continue;
        const std::string suffix = std::string(c) == "br" ? ".br" : ".gz";
        if (auto copy = inside(folder_, name + suffix)) {
            chosen = copy;
            coding = c;
            break;
        }
    }
    std::error_code ec;
    const auto size = fs::file_size(*chosen, ec);
    const auto stamp = fs::last_write_time(*chosen, ec).time_since_epoch().count();
    if (ec) return missing();
    std::ostringstream tag;
    // The coding is part of the tag because the encodings of one file are different bytes. Size
    // and time are both in hex, so a br copy of 255 bytes gives a tag that starts with ff and ends
    // with -br.
    tag << '"' << std::hex << size << '-' << stamp << (coding.empty() ? "" : "-") << coding << '"';
    const std::string etag = tag.str();

    HttpResponse response{http::status::ok, request.version()};
    // The type follows the requested name, not the chosen file, whose .br or .gz ending would give
    // the general type.
    response.set(http::field::content_type, mediaType(name));
    response.set(http::field::etag, etag);
    // Sent with the plain file too, so that a shared cache does not hand one client's encoding to
    // another.
    response.set(http::field::vary, "Accept-Encoding");
    // A year for names that carry a hash. The "no-cache" of the others still lets a browser store
    // the file, but it must ask again with the tag before using it.
    response.set(http::field::cache_control, hashedName(name) ? "public, max-age=31536000, immutable" : "no-cache");
    // Our own files only; WebAssembly is compiled by the page's script; the pictures
    // the game shares are made in the page (blob:). No other site may frame the game.
    response.set("Content-Security-Policy",
                 "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; connect-src 'self'; "
                 "img-src 'self' blob: data:; media-src 'self' blob:; manifest-src 'self'; worker-src 'self'; "
                 "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Referrer-Policy", "no-referrer");
    response.keep_alive(request.keep_alive());
    const auto ifNoneMatch = request[http::field::if_none_match];
    // Comes after the headers above, so that a 304 renews the stored copy's tag and caching rules.
    if (!ifNoneMatch.empty() && matchesEtag(ifNoneMatch, etag)) {
        response.result(http::status::not_modified);
        response.content_length(0);
        return response;
    }
    // The file may have gone since its size was read; the prepared response is then dropped for a
    // 404.
    auto body = readAll(*chosen);
    if (!body) return missing();
    if (!coding.empty()) response.set(http::field::content_encoding, coding);
    response.body() = std::move(*body);
    // Works out Content-Length from the body, so it has to follow the assignment.
    response.prepare_payload();
    return response;
}

}  // namespace server
