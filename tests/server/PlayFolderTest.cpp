// The browser game's folder at /play/: the files' media types and caching, the
// compressed copies chosen by Accept-Encoding, ETag and 304, the page's security
// headers, and nothing served from outside the folder however the name is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "server/PlayFolder.h"

using namespace servertest;
using server::HttpRequest;
using server::HttpResponse;
namespace http = boost::beast::http;

namespace {

void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

struct PlayFixture : ::testing::Test {
    TempDir dir;
    std::filesystem::path dist = dir.path / "dist";
    void SetUp() override {
        std::filesystem::create_directories(dist);
        write(dist / "index.html", "<!doctype html>entry");
        write(dist / "fizzmarrow.0123456789abcdef.wasm", "asm plain");
        write(dist / "fizzmarrow.0123456789abcdef.wasm.br", "brotli");
        write(dist / "fizzmarrow.0123456789abcdef.wasm.gz", "gzip");
        write(dist / "sw.js", "worker");
        write(dir.path / "secret.txt", "outside");
        std::filesystem::create_symlink(dir.path / "secret.txt", dist / "link.txt");
    }
    HttpResponse get(const std::string& name, const std::string& acceptEncoding = "", const std::string& etag = "") {
        HttpRequest request{http::verb::get, "/play/" + name, 11};
        if (!acceptEncoding.empty()) request.set(http::field::accept_encoding, acceptEncoding);
        if (!etag.empty()) request.set(http::field::if_none_match, etag);
        return server::PlayFolder(dist.string()).serve(request, name);
    }
};

TEST_F(PlayFixture, EntryPageIsCheckedEveryTimeAndCarriesTheSecurityHeaders) {
    HttpResponse r = get("");
    EXPECT_EQ(r.result_int(), 200);
    EXPECT_EQ(r.body(), "<!doctype html>entry");
    EXPECT_EQ(r[http::field::content_type], "text/html; charset=utf-8");
    EXPECT_EQ(r[http::field::cache_control], "no-cache");
    const std::string csp(r["Content-Security-Policy"]);
    EXPECT_NE(csp.find("script-src 'self' 'wasm-unsafe-eval'"), std::string::npos) << csp;
    EXPECT_NE(csp.find("frame-ancestors 'none'"), std::string::npos) << csp;
    EXPECT_EQ(csp.find("http"), std::string::npos) << "no other origin: " << csp;
    EXPECT_EQ(r["X-Content-Type-Options"], "nosniff");
    EXPECT_EQ(get("sw.js")[http::field::cache_control], "no-cache");
}

TEST_F(PlayFixture, HashedFilesAreImmutableAndComeCompressedAsTheClientTakes) {
    struct Case {
        const char* acceptEncoding;
        const char* body;
        const char* encoding;
    };
    const Case cases[] = {
        {"", "asm plain", ""},         {"gzip, deflate, br", "brotli", "br"},
        {"gzip", "gzip", "gzip"},      {"br;q=0, gzip;q=0.5", "gzip", "gzip"},
        {"identity", "asm plain", ""}, {"*", "brotli", "br"},
    };
    for (const Case& c : cases) {
        HttpResponse r = get("fizzmarrow.0123456789abcdef.wasm", c.acceptEncoding);
        EXPECT_EQ(r.result_int(), 200) << c.acceptEncoding;
        EXPECT_EQ(r.body(), std::string(c.body)) << c.acceptEncoding;
        EXPECT_EQ(r[http::field::content_encoding], c.encoding) << c.acceptEncoding;
        EXPECT_EQ(r[http::field::content_type], "application/wasm");
        EXPECT_EQ(r[http::field::cache_control], "public, max-age=31536000, immutable");
        EXPECT_EQ(r[http::field::vary], "Accept-Encoding");
    }
}

TEST_F(PlayFixture, AKnownVersionIsAnsweredNotModified) {
    const std::string etag(get("fizzmarrow.0123456789abcdef.wasm", "br")[http::field::etag]);
    ASSERT_FALSE(etag.empty());
    HttpResponse again = get("fizzmarrow.0123456789abcdef.wasm", "br", etag);
    EXPECT_EQ(again.result_int(), 304);
    EXPECT_TRUE(again.body().empty());
    // Another encoding is another version of the file.
    EXPECT_EQ(get("fizzmarrow.0123456789abcdef.wasm", "gzip", etag).result_int(), 200);
    EXPECT_EQ(get("index.html", "", "\"other\"").result_int(), 200);
}

TEST_F(PlayFixture, NothingOutsideTheFolderIsServed) {
    for (const char* name : {"..", ".", "../secret.txt", "link.txt", "sub/index.html", ".hidden", "nothing.js",
                             "fizzmarrow.0123456789abcdef.wasm.br", "..\\secret.txt"}) {
        EXPECT_EQ(get(name).result_int(), 404) << name;
    }
    EXPECT_EQ(server::PlayFolder("").serve(HttpRequest{http::verb::get, "/play/", 11}, "").result_int(), 404);
}

TEST_F(PlayFixture, TheServiceServesTheFolderAtPlay) {
    server::ServiceOptions options;
    options.playFolder = dist.string();
    RunningService s(freshStoreUrl(StoreKind::kSqlite, dir.path), options);
    struct Case {
        const char* target;
        int status;
    };
    const Case cases[] = {
        {"/play/", 200},
        {"/play/index.html", 200},
        {"/play/sw.js", 200},
        {"/play/..", 404},
        {"/play/%2e%2e", 404},
        {"/play/%2E%2E/secret.txt", 404},
        {"/play/..%2fsecret.txt", 404},
        {"/play/%2e%2e%2fsecret.txt", 404},
        {"/play/link.txt", 404},
        {"/play/secret.txt", 404},
    };
    for (const Case& c : cases) EXPECT_EQ(request(s.port, "GET", c.target).status, c.status) << c.target;
    Reply entry = request(s.port, "GET", "/play/");
    EXPECT_EQ(entry.body, "<!doctype html>entry");
    EXPECT_EQ(request(s.port, "GET", "/play/fizzmarrow.0123456789abcdef.wasm").contentType, "application/wasm");
}

}  // namespace
