// A culture's data from ICU: its symbols, its date formats and the time zones
// (CultureSource.web.cpp is the browser's, from Intl).
#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

#include "platform/base/Error.h"
#include "platform/text/Culture.h"

namespace engine::text {

namespace {

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// "de_DE.UTF-8@euro" -> "de_DE"; the C locale has no culture of its own.
std::string stripPosixLocale(std::string_view name) {
    // The encoding is cut off before the comparison, so "C.UTF-8" also ends up as the invariant
    // culture.
    std::string n(name.substr(0, name.find_first_of(".@")));
    if (n == "C" || n == "POSIX") return "";
    return n;
}

icu::Locale icuLocale(const std::string& name) {
    // The empty name becomes ICU's root locale, which lets the pattern form of formatDateTime
    // serve the invariant culture too.
    icu::Locale loc = name.empty() ? icu::Locale::getRoot() : icu::Locale(name.c_str());
    if (loc.isBogus()) throw Error("unknown culture \"" + name + "\"");
    // ASCII digits and their separators everywhere: stored texts must read back.
    UErrorCode status = U_ZERO_ERROR;
    loc.setKeywordValue("numbers", "latn", status);
    return loc;
}

// The caller owns the returned zone, be it the device's default or a named one.
std::unique_ptr<icu::TimeZone> zoneFor(std::string_view timeZone) {
    if (timeZone.empty()) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
    auto id = icu::UnicodeString::fromUTF8(icu::StringPiece(timeZone.data(), static_cast<int32_t>(timeZone.size())));
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
    // ICU does not return null for a name it doesn't know but its "unknown" zone, which behaves
    // like GMT; without this test a misspelt name would quietly give GMT times.
    if (*zone == icu::TimeZone::getUnknown()) throw Error("unknown time zone \"" + std::string(timeZone) + "\"");
    return zone;
}

std::string format(icu::DateFormat& fmt, std::chrono::system_clock::time_point when, std::string_view timeZone) {
    // The formatter takes ownership of the zone, hence the release(). It also keeps the zone,
    // which is harmless because both callers pass a formatter made for that one call.
    fmt.adoptTimeZone(zoneFor(timeZone).release());
    // UDate counts milliseconds since 1970 in UTC; finer parts of the time are dropped.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    icu::UnicodeString out;
    fmt.format(static_cast<UDate>(ms), out);
    return utf8(out);
}

}  // namespace

// Keeps two names: "de_DE.UTF-8" gives icuName_ "de_DE", used to build ICU objects later, and
// name_ "de-DE" for callers. Throws when ICU refuses the locale or has no symbols for it.
Culture::Culture(std::string_view localeName) : name_(), icuName_(stripPosixLocale(localeName)) {
    if (icuName_.empty()) return;  // the invariant symbols are NumberSymbols' defaults
    icu::Locale loc = icuLocale(icuName_);
    UErrorCode status = U_ZERO_ERROR;
    name_ = loc.toLanguageTag<std::string>(status);
    // The tag comes back as "de-DE-u-nu-latn", because icuLocale added the digits keyword; cutting
    // at "-u-" leaves "de-DE".
    if (auto at = name_.find("-u-"); at != std::string::npos) name_.resize(at);  // our own numbers=latn

    // ICU calls do nothing when handed a status that already failed, so it is reset to keep a
    // failed language tag from spoiling the symbols.
    status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols sym(loc, status);
    if (U_FAILURE(status)) throw Error("no number symbols for culture \"" + icuName_ + "\"");
    symbols_.decimal = utf8(sym.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    symbols_.group = utf8(sym.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
    symbols_.minus = utf8(sym.getSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol));
    symbols_.plus = utf8(sym.getSymbol(icu::DecimalFormatSymbols::kPlusSignSymbol));

    status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> nf(icu::NumberFormat::createInstance(loc, status));
    // If ICU gives no DecimalFormat, the grouping sizes keep their defaults and the constructor
    // still succeeds.
    if (auto* df = dynamic_cast<icu::DecimalFormat*>(nf.get()); df && U_SUCCESS(status)) {
        symbols_.primaryGrouping = df->getGroupingSize() > 0 ? df->getGroupingSize() : 3;
        int secondary = df->getSecondaryGroupingSize();
        // Zero means "same as the primary size" to the parser and to groupInteger.
        symbols_.secondaryGrouping = secondary > 0 ? secondary : 0;
    }
}

std::string Culture::formatDateTime(std::chrono::system_clock::time_point when, std::string_view timeZone) const {
    // The invariant culture has a fixed pattern of its own and does not use the root locale's date
    // style.
    if (icuName_.empty()) return formatDateTime(when, "MM/dd/yyyy HH:mm:ss", timeZone);
    // The short style is for the date; the medium one for the time, since the short time leaves
    // out the seconds.
    std::unique_ptr<icu::DateFormat> fmt(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kShort, icu::DateFormat::kMedium, icuLocale(icuName_)));
    // This factory has no status argument and reports failure by returning null.
    if (!fmt) throw Error("no date format for culture \"" + icuName_ + "\"");
    return format(*fmt, when, timeZone);
}

std::string Culture::formatDateTime(std::chrono::system_clock::time_point when, std::string_view pattern,
                                    std::string_view timeZone) const {
    UErrorCode status = U_ZERO_ERROR;
    auto p = icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
    icu::SimpleDateFormat fmt(p, icuLocale(icuName_), status);
    if (U_FAILURE(status)) throw Error("bad date pattern \"" + std::string(pattern) + "\"");
    return format(fmt, when, timeZone);
}

}  // namespace engine::text
