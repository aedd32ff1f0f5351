/*
 * Decodes form bodies into a map, draws random ids and tokens from OpenSSL, and reads and prints
 * times as milliseconds since the Unix epoch. The functions keep no changing state between calls.
 */
#include "server/Text.h"

#include <openssl/rand.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/base/Error.h"
#include "platform/base/Uri.h"
#include "platform/base/Utf8.h"

namespace server {

namespace {

// Throws unless the buffer was filled, so no caller builds an id or a secret from unset bytes.
void randomBytes(unsigned char* out, std::size_t count) {
    if (RAND_bytes(out, static_cast<int>(count)) != 1) throw engine::Error("the random source failed");
}

}  // namespace

std::optional<std::map<std::string, std::string>> parseForm(std::string_view body) {
    auto decoded = engine::decodeForm(body);
    if (!decoded) return std::nullopt;
    std::map<std::string, std::string> fields;
    for (auto& [name, value] : *decoded) {
        // Checked after decoding, because an escape such as %FF is plain ASCII until it is
        // decoded.
        if (!engine::text::Utf8::isValid(name) || !engine::text::Utf8::isValid(value)) return std::nullopt;
        // emplace refuses a name already in the map, so "a=1&a=2" fails as a whole and neither
        // value wins.
        if (!fields.emplace(std::move(name), std::move(value)).second) return std::nullopt;
    }
    return fields;
}

std::string randomId() {
    static const char* kHex = "0123456789abcdef";
    // Twelve bytes are 96 random bits and give 24 digits, high half first: 0xA7 becomes "a7".
    unsigned char bytes[12];
    randomBytes(bytes, sizeof bytes);
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

std::string randomToken(std::size_t count) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";  // 62
    std::string out;
    // A refused byte adds nothing and another is drawn, so the result has exactly count
    // characters. Byte 247 gives index 61, the '9'; without the refusal, 248 to 255 would make 'A'
    // to 'H' more frequent.
    while (out.size() < count) {
        unsigned char b;
        randomBytes(&b, 1);
        if (b < 248) out.push_back(kAlphabet[b % 62]);  // 248 = 4 * 62: no bias
    }
    return out;
}

std::int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string isoTime(std::int64_t millis) {
    // Calendar arithmetic alone: gmtime_r takes the C library's time-zone lock, on which
    // every thread writing a history reply queued.
    using namespace std::chrono;
    const sys_time<milliseconds> t{milliseconds{millis}};
    // floor rounds towards the past, so times before 1970 work too: -1 ms falls on 1969-12-31 and
    // leaves 23:59:59.999 for the time of day.
    const auto day = floor<days>(t);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> time{t - day};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return buffer;
}

}  // namespace server
