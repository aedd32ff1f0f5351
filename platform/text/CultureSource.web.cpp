// A culture in a browser (CultureSource.cpp is the desktop's, from ICU): the symbols, the short date and the time come
// from the browser's Intl, which knows the device's languages already; ICU's data would be a download of its own many
// times the game's size. Digits are always ASCII ("nu-latn").
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/base/Error.h"
#include "platform/text/Culture.h"

namespace engine::text {

namespace {
// clang-format off
// The culture's facts, split by US (0x1f): its name, signs, separators and group sizes; "" when
// the browser does not take the name.
EM_JS(char*, fz_culture_facts, (const char* tagIn), {
    try {
        var tag = UTF8ToString(tagIn);
        // A malformed name makes this call throw, and the catch turns that into "". A good one
        // comes back in canonical case, so "en-us" is stored as "en-US".
        var name = Intl.getCanonicalLocales(tag)[0];
        var loc = name + "-u-nu-latn";
        var part = function(parts, type, fallback) {
            var p = parts.find(function(q) { return q.type === type; });
            return p ? p.value : fallback;
        };
        var nf = new Intl.NumberFormat(loc, {useGrouping: true, maximumFractionDigits: 1});
        // Ten integer digits are enough to show both group sizes, and the negative sign and the
        // fraction bring out the minus sign and decimal separator in the same pass.
        var parts = nf.formatToParts(-1234567890.5);
        var plus = part(new Intl.NumberFormat(loc, {signDisplay: "always"}).formatToParts(1), "plusSign", "+");
        var groups = parts.filter(function(p) { return p.type === "integer"; }).map(function(p) { return p.value.length; });
        // Group lengths are read from the right. "1,234,567,890" gives 1, 3, 3, 3, so primary 3
        // and secondary 3; Indian "1,23,45,67,890" gives 1, 2, 2, 2, 3, so primary 3 and secondary
        // 2. The leftmost group may be partial, so it counts for neither. Ungrouped output leaves
        // one part and falls back to 3.
        var primary = groups.length > 1 ? groups[groups.length - 1] : 3;
        var secondary = groups.length > 2 ? groups[groups.length - 2] : 0;
        // The order of these seven fields is the contract with the Culture constructor, which
        // reads them by index. A secondary size equal to the primary is sent as 0, which
        // NumberSymbols takes to mean the same.
        return fzNewString([name, part(parts, "decimal", "."), part(parts, "group", ","),
            part(parts, "minusSign", "-"), plus, primary, secondary === primary ? 0 : secondary].join(String.fromCharCode(31)));
    } catch (e) {
        return fzNewString("");
    }
});

// The short date and the time with seconds, or the fields of a pattern ("" for a
// zone the browser does not know).
EM_JS(char*, fz_culture_date, (const char* tagIn, double ms, const char* zoneIn, int fields), {
    try {
        var tag = UTF8ToString(tagIn);
        // An empty zone becomes undefined, which Intl reads as the browser's own time zone.
        var zone = UTF8ToString(zoneIn) || undefined;
        var loc = tag ? tag + "-u-nu-latn" : "en-US-u-nu-latn";
        if (!fields) {
            return fzNewString(new Intl.DateTimeFormat(loc, {dateStyle: "short", timeStyle: "medium", timeZone: zone})
                .format(new Date(ms)));
        }
        // The numeric fields come from a fixed en-US format whatever the culture, so they are
        // plain Gregorian numbers that field() can pad. The h23 cycle makes midnight hour 0, not
        // 24.
        var f = new Intl.DateTimeFormat("en-US-u-nu-latn", {timeZone: zone, hourCycle: "h23", year: "numeric",
            month: "numeric", day: "numeric", hour: "numeric", minute: "numeric", second: "numeric"});
        var out = {};
        f.formatToParts(new Date(ms)).forEach(function(p) { out[p.type] = p.value; });
        // Only the AM/PM text follows the culture. hour12 is forced because a culture with a
        // 24-hour clock would otherwise give no dayPeriod part.
        var dp = new Intl.DateTimeFormat(loc, {timeZone: zone, hour: "numeric", hour12: true}).formatToParts(new Date(ms));
        var period = dp.find(function(p) { return p.type === "dayPeriod"; });
        return fzNewString([out.year, out.month, out.day, out.hour, out.minute, out.second,
            period ? period.value : (+out.hour < 12 ? "AM" : "PM")].join(String.fromCharCode(31)));
    } catch (e) {
        return fzNewString("");
    }
});
// clang-format on

std::string taken(char* text) {
    // The JavaScript side hands over a heap string that this function must free. The returned
    // std::string is built before the owner goes out of scope, and a null pointer reads as "", the
    // same as a failure.
    const std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
    return owned ? owned.get() : "";
}

// Turns a POSIX locale name into a browser tag: "de_DE.UTF-8" is cut at the dot and becomes
// "de-DE". "C" and "POSIX" give "", which selects the invariant culture.
std::string posixToTag(std::string_view name) {
    std::string n(name.substr(0, name.find_first_of(".@")));
    if (n == "C" || n == "POSIX") return "";
    for (char& c : n) {
        if (c == '_') c = '-';
    }
    return n;
}

// Empty fields are kept, so positions hold and the callers can check the count. An empty input
// gives one empty field, not none.
std::vector<std::string> split(const std::string& joined) {
    std::vector<std::string> out;
    for (std::size_t from = 0;;) {
        const std::size_t bar = joined.find('\x1f', from);
        out.push_back(joined.substr(from, bar == std::string::npos ? bar : bar - from));
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    return out;
}

// Pads with zeros on the left but never cuts: "5" at width 2 is "05", while "2024" at width 1
// stays "2024".
std::string padded(const std::string& digits, std::size_t width) {
    return digits.size() >= width ? digits : std::string(width - digits.size(), '0') + digits;
}

// One letter run of a date pattern ("yyyy", "MM", "hh", "a") from the fields.
std::string field(char letter, std::size_t count, const std::vector<std::string>& f) {
    switch (letter) {
        case 'y':
            // Two letters keep the last two digits, so 2024 gives "24". Padding first makes sure
            // there are two digits to take.
            return count == 2 ? padded(f[0], 2).substr(padded(f[0], 2).size() - 2) : padded(f[0], count);
        case 'M':
            return padded(f[1], count);
        case 'd':
            return padded(f[2], count);
        case 'H':
            return padded(f[3], count);
        case 'h': {
            // Maps 0..23 to a 12-hour clock: 0 and 12 both show as 12, and 13 shows as 1.
            const int h = std::atoi(f[3].c_str()) % 12;
            return padded(std::to_string(h == 0 ? 12 : h), count);
        }
        case 'm':
            return padded(f[4], count);
        case 's':
            return padded(f[5], count);
        case 'a':
            return f[6];
        default:
            return std::string(count, letter);
    }
}

std::chrono::milliseconds::rep millisecondsOf(std::chrono::system_clock::time_point when) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
}

}  // namespace

Culture::Culture(std::string_view localeName) : name_(), icuName_(posixToTag(localeName)) {
    // name_ stays empty here too, and the browser is not asked at all.
    if (icuName_.empty()) return;  // the invariant symbols are NumberSymbols' defaults
    const std::string facts = taken(fz_culture_facts(icuName_.c_str()));
    if (facts.empty()) throw Error("unknown culture \"" + icuName_ + "\"");
    const std::vector<std::string> f = split(facts);
    if (f.size() != 7) throw Error("the browser gave no number symbols for \"" + icuName_ + "\"");
    name_ = f[0];
    symbols_.decimal = f[1];
    symbols_.group = f[2];
    symbols_.minus = f[3];
    symbols_.plus = f[4];
    symbols_.primaryGrouping = std::atoi(f[5].c_str());
    symbols_.secondaryGrouping = std::atoi(f[6].c_str());
}

std::string Culture::formatDateTime(std::chrono::system_clock::time_point when, std::string_view timeZone) const {
    // An empty tag has no culture format to ask for, so the fixed invariant pattern goes through
    // the other overload.
    if (icuName_.empty()) return formatDateTime(when, "MM/dd/yyyy HH:mm:ss", timeZone);
    const std::string zone(timeZone);
    std::string out =
        taken(fz_culture_date(icuName_.c_str(), static_cast<double>(millisecondsOf(when)), zone.c_str(), 0));
    if (out.empty()) throw Error("unknown time zone \"" + zone + "\"");
    return out;
}

std::string Culture::formatDateTime(std::chrono::system_clock::time_point when, std::string_view pattern,
                                    std::string_view timeZone) const {
    const std::string zone(timeZone);
    const std::string joined =
        taken(fz_culture_date(icuName_.c_str(), static_cast<double>(millisecondsOf(when)), zone.c_str(), 1));
    if (joined.empty()) throw Error("unknown time zone \"" + zone + "\"");
    const std::vector<std::string> fields = split(joined);
    if (fields.size() != 7) throw Error("the browser gave no date fields");
    // The pattern letters of the desktop's date patterns; text in quotes as it is.
    std::string out;
    // Each pass consumes a quoted text or a run of one repeated character. "HH:mm" at 9:05 is read
    // as "HH", ":" and "mm", giving "09", ":" and "05".
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'') {
            const std::size_t end = pattern.find('\'', i + 1);
            // A quote that is never closed takes the rest of the pattern as literal text.
            out.append(pattern.substr(i + 1, end == std::string_view::npos ? end : end - i - 1));
            i = end == std::string_view::npos ? pattern.size() : end + 1;
            continue;
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        if (std::string_view("yMdHhmsa").find(c) != std::string_view::npos) {
            out += field(c, run, fields);
        } else {
            out.append(run, c);
        }
        i += run;
    }
    return out;
}

}  // namespace engine::text
