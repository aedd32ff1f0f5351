// A parsed JSON document that keeps every number as the text it was written in, so
// that exact decimals never pass through a double. Object members keep their order
// and their duplicates; lookups can ignore the case of member names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonValue {
  public:
    enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };

    // Nesting deeper than this is refused: no record of ours comes near it, and a
    // hostile reply must not exhaust the stack.
    static constexpr std::size_t kMaximumDepth = 200;

    // Parses one JSON text (RFC 8259, nothing after it but blanks). Throws
    // engine::Error with the kind of error and the byte offset on malformed input;
    // the error never quotes the input.
    static JsonValue parse(std::string_view text);

    JsonValue() = default;
    static JsonValue null() { return JsonValue(); }
    static JsonValue boolean(bool b);
    static JsonValue number(std::string text);
    static JsonValue string(std::string text);
    static JsonValue array();
    static JsonValue object();

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::kNull; }
    bool isObject() const { return kind_ == Kind::kObject; }
    bool isArray() const { return kind_ == Kind::kArray; }

    bool asBool() const { return bool_; }
    // The number's own text for kNumber, the decoded text for kString.
    const std::string& text() const { return text_; }

    // Array elements, or object member values (names alongside).
    const std::vector<JsonValue>& items() const { return items_; }
    const std::vector<std::string>& names() const { return names_; }
    void push(JsonValue v) { items_.push_back(std::move(v)); }
    void add(std::string name, JsonValue v) {
        names_.push_back(std::move(name));
        items_.push_back(std::move(v));
    }

    // The member with this name (ASCII letters compared without regard to case when
    // ignoreCase), the last one when the name occurs more than once; null if none.
    const JsonValue* member(std::string_view name, bool ignoreCase = false) const;

    // Compact JSON text, members in order, numbers as their own text.
    std::string dump() const;

    static std::string_view kindName(Kind kind);

  private:
    void dumpTo(std::string& out) const;

    Kind kind_ = Kind::kNull;
    bool bool_ = false;
    std::string text_;
    std::vector<std::string> names_;
    std::vector<JsonValue> items_;
};

}  // namespace engine
