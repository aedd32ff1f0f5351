// Typed JSON records. A record lists its members once, in order:
//
//   struct Stats {
//       std::int32_t base_reward = 0;
//       std::string dynamic_key;
//       template <typename F> void jsonFields(F&& field) {
//           field("base_reward", base_reward);
//           field("dynamic_key", dynamic_key);
//       }
//   };
//   Stats s = readJson<Stats>(body);          // throws engine::Error on a mismatch
//   std::string text = writeJson(s);          // {"base_reward":0,"dynamic_key":""}
//
// Reading: member names are matched without regard to case, members the record
// does not declare are ignored, members missing from the JSON keep the zero value
// the record gives them, and a value of the wrong kind (a fraction or text in an
// integer member, a number in a text member, null in a number) is an error that
// names the member (never its value: a reply can carry a secret, and errors reach
// the log). A null for a text, a list, an optional or a nested record leaves
// it at its zero value. Exact decimals are read from the number's own text.
// Writing: compact, members in the order listed.
#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/JsonValue.h"
#include "platform/text/Decimal.h"

namespace engine {

// A decimal member held as the exact text of the JSON number ("0.0001", "1e-8").
struct JsonNumberText {
    std::string text;
    bool operator==(const JsonNumberText&) const = default;
};

// A date-time member: an ISO 8601 text ("2024-05-01T10:20:30.123Z", a blank in place
// of the "T", the time, fraction and zone optional), kept as written and taken apart.
struct JsonDateTime {
    std::string text;
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int millisecond = 0;
    bool hasZone = false;
    int offsetMinutes = 0;  // east of UTC; 0 for "Z"
    // Parses text as above; nothing when it is not such a date-time.
    static std::optional<JsonDateTime> parse(std::string_view text);
};

namespace json {

// How an integer member fits the number's text.
enum class IntegerFit { kFits, kFraction, kOutOfRange, kNotANumber };
// The exact decimal a JSON number's text stands for ("1.50" keeps its scale, "2e-3"
// is 0.002). Digits beyond 28 are dropped from the fraction, rounding half to even,
// as the decimal type's own arithmetic does; nothing when the whole part alone
// needs more than 28 digits.
std::optional<engine::text::Decimal> decimalFromText(std::string_view text);
IntegerFit integerFromText(std::string_view text, std::int64_t minimum, std::int64_t maximum, std::int64_t& out);
bool floatFromText(std::string_view text, double& out);

[[noreturn]] void fail(const std::string& where, const std::string& what);
void expectKind(const JsonValue& v, JsonValue::Kind kind, const std::string& where);

template <typename T>
concept Record = requires(T& t) {
    t.jsonFields([](std::string_view, auto&) {});
};

// How one kind of member is read and written. Specialise it for a new member type
// (the exact decimal type does so).
template <typename T, typename = void>
struct Member;

template <typename T>
void read(const JsonValue& v, T& out, const std::string& where) {
    Member<T>::read(v, out, where);
}
template <typename T>
nlohmann::ordered_json write(const T& value) {
    return Member<T>::write(value);
}

template <typename T>
struct Member<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void read(const JsonValue& v, T& out, const std::string& where) {
        expectKind(v, JsonValue::Kind::kNumber, where);
        std::int64_t value = 0;
        constexpr auto lo = static_cast<std::int64_t>(std::numeric_limits<T>::min());
        constexpr auto hi = std::numeric_limits<T>::max() > static_cast<std::uint64_t>(INT64_MAX)
                                ? INT64_MAX
                                : static_cast<std::int64_t>(std::numeric_limits<T>::max());
        switch (integerFromText(v.text(), lo, hi, value)) {
            case IntegerFit::kFits:
                out = static_cast<T>(value);
                return;
            case IntegerFit::kFraction:
                fail(where, "a fraction in an integer member");
            case IntegerFit::kOutOfRange:
                fail(where, "out of range");
            case IntegerFit::kNotANumber:
                break;
        }
        fail(where, "not a number");
    }
    static nlohmann::ordered_json write(T value) { return value; }
};

template <typename T>
struct Member<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void read(const JsonValue& v, T& out, const std::string& where) {
        expectKind(v, JsonValue::Kind::kNumber, where);
        double d = 0;
        if (!floatFromText(v.text(), d)) fail(where, "not a number");
        out = static_cast<T>(d);
    }
    // The shortest text that reads back as the same T ("0.1" for 0.1f, not the
    // double 0.10000000149011612).
    static nlohmann::ordered_json write(T value) {
        char buffer[64];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        double d = 0;
        floatFromText(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), d);
        return d;
    }
};

template <>
struct Member<bool> {
    static void read(const JsonValue& v, bool& out, const std::string& where) {
        expectKind(v, JsonValue::Kind::kBool, where);
        out = v.asBool();
    }
    static nlohmann::ordered_json write(bool value) { return value; }
};

template <>
struct Member<std::string> {
    static void read(const JsonValue& v, std::string& out, const std::string& where) {
        if (v.isNull()) return;
        expectKind(v, JsonValue::Kind::kString, where);
        out = v.text();
    }
    static nlohmann::ordered_json write(const std::string& value) { return value; }
};

template <>
struct Member<JsonNumberText> {
    static void read(const JsonValue& v, JsonNumberText& out, const std::string& where) {
        expectKind(v, JsonValue::Kind::kNumber, where);
        out.text = v.text();
    }
};

template <>
struct Member<engine::text::Decimal> {
    static void read(const JsonValue& v, engine::text::Decimal& out, const std::string& where) {
        expectKind(v, JsonValue::Kind::kNumber, where);
        auto d = decimalFromText(v.text());
        if (!d) fail(where, "does not fit a decimal of 28 digits");
        out = *d;
    }
};

template <>
struct Member<JsonDateTime> {
    static void read(const JsonValue& v, JsonDateTime& out, const std::string& where) {
        expectKind(v, JsonValue::Kind::kString, where);
        auto parsed = JsonDateTime::parse(v.text());
        if (!parsed) fail(where, "not a date and time");
        out = std::move(*parsed);
    }
    static nlohmann::ordered_json write(const JsonDateTime& value) { return value.text; }
};

// Any JSON value at all, kept as it came.
template <>
struct Member<JsonValue> {
    static void read(const JsonValue& v, JsonValue& out, const std::string&) { out = v; }
};

template <typename T>
struct Member<std::optional<T>> {
    static void read(const JsonValue& v, std::optional<T>& out, const std::string& where) {
        if (v.isNull()) {
            out.reset();
            return;
        }
        T value{};
        json::read(v, value, where);
        out = std::move(value);
    }
    static nlohmann::ordered_json write(const std::optional<T>& value) {
        return value ? json::write(*value) : nlohmann::ordered_json(nullptr);
    }
};

template <typename T>
struct Member<std::vector<T>> {
    static void read(const JsonValue& v, std::vector<T>& out, const std::string& where) {
        if (v.isNull()) return;
        expectKind(v, JsonValue::Kind::kArray, where);
        std::vector<T> items;
        items.reserve(v.items().size());
        for (std::size_t i = 0; i < v.items().size(); ++i) {
            T item{};
            json::read(v.items()[i], item, where + "[" + std::to_string(i) + "]");
            items.push_back(std::move(item));
        }
        out = std::move(items);
    }
    static nlohmann::ordered_json write(const std::vector<T>& values) {
        auto a = nlohmann::ordered_json::array();
        for (const T& v : values) a.push_back(json::write(v));
        return a;
    }
};

// A dynamic object written as it is built (members in insertion order).
template <>
struct Member<nlohmann::ordered_json> {
    static nlohmann::ordered_json write(const nlohmann::ordered_json& value) { return value; }
};

template <Record T>
struct Member<T> {
    static void read(const JsonValue& v, T& out, const std::string& where) {
        if (v.isNull()) return;
        expectKind(v, JsonValue::Kind::kObject, where);
        out.jsonFields([&](std::string_view name, auto& member) {
            if (const JsonValue* m = v.member(name, true)) {
                json::read(*m, member, where.empty() ? std::string(name) : where + "." + std::string(name));
            }
        });
    }
    static nlohmann::ordered_json write(const T& record) {
        auto o = nlohmann::ordered_json::object();
        // jsonFields hands out non-const references so that one list serves reading
        // too; writing only reads them.
        const_cast<T&>(record).jsonFields(
            [&](std::string_view name, const auto& member) { o[std::string(name)] = json::write(member); });
        return o;
    }
};

}  // namespace json

// Reads a JSON text into T (a record, a list, a number...). The literal null gives
// T's zero value; readJsonOrNull tells it apart. Throws engine::Error when the text
// is not JSON or not of T's shape.
template <typename T>
T readJson(std::string_view text) {
    T out{};
    json::read(JsonValue::parse(text), out, "");
    return out;
}

template <typename T>
std::optional<T> readJsonOrNull(std::string_view text) {
    JsonValue v = JsonValue::parse(text);
    if (v.isNull()) return std::nullopt;
    T out{};
    json::read(v, out, "");
    return out;
}

// Compact JSON, members in order.
template <typename T>
std::string writeJson(const T& value) {
    return json::write(value).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace engine
