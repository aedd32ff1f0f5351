// A culture: how numbers and dates are written and read on this device. Backed by
// ICU's locale data; digits are always ASCII. The current culture comes from the
// environment's locale (LC_ALL, then LC_NUMERIC, then LANG) and can be set by tests.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/Decimal.h"
#include "platform/text/NumberSymbols.h"

namespace engine::text {

class Culture {
  public:
    // A POSIX or BCP 47 locale name: "de_DE", "de-DE", "de_DE.UTF-8@euro". The empty
    // name, "C" and "POSIX" give the invariant culture.
    explicit Culture(std::string_view localeName);
    static Culture invariant() { return Culture(""); }

    // The culture in force for the process; made from the environment on first use.
    static const Culture& current();
    static void setCurrent(std::string_view localeName);
    // The locale name the environment gives ("" when none).
    static std::string environmentLocale();

    // "de-DE"; "" for the invariant culture.
    const std::string& name() const { return name_; }
    const NumberSymbols& symbols() const { return symbols_; }

    // Fixed-point text with exactly `decimals` places (0..1000), no group separators.
    // A double is written from its exact binary value, correctly rounded.
    std::string formatFixed(double value, int decimals) const;
    std::string formatFixed(const Decimal& value, int decimals) const;
    // As formatFixed, with the culture's group separators in the integer part.
    std::string formatGrouped(double value, int decimals) const;
    std::string formatGrouped(const Decimal& value, int decimals) const;
    // Every digit the decimal carries, no group separators (0.50 stays 0.50).
    std::string formatDecimal(const Decimal& value) const { return value.toString(symbols_); }

    // A typed amount, read as the player meant it. A group separator counts only
    // where this culture's grouping puts one ("1.000,5" in German, "1,000.5" in
    // English; never after a leading 0); a single mark that cannot be a group
    // separator is the decimal mark, whichever of "." and "," was typed ("0.5" is a
    // half in German too). Anything else is nothing, never another number: "1.2.3",
    // "1,000.5" in German, "1e-3".
    std::optional<Decimal> tryParseDecimal(std::string_view text) const;
    // As tryParseDecimal; throws engine::Error naming the text.
    Decimal parseDecimal(std::string_view text) const;

    // The general date-and-time text: the culture's short date and its time with
    // seconds. timeZone is an IANA name ("UTC", "Europe/Madrid"); empty means the
    // device's zone.
    std::string formatDateTime(std::chrono::system_clock::time_point when, std::string_view timeZone = {}) const;
    // A date pattern in the usual letters ("yyyy-MM-dd hh:mm:ss"), in this culture.
    std::string formatDateTime(std::chrono::system_clock::time_point when, std::string_view pattern,
                               std::string_view timeZone) const;

  private:
    std::string groupInteger(std::string_view digits) const;
    std::string localize(std::string_view plain, bool grouped) const;

    std::string name_;
    std::string icuName_;
    NumberSymbols symbols_;
};

}  // namespace engine::text
