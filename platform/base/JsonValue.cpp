/*
 * Turns JSON text into a JsonValue tree and a tree back into text. parse runs nlohmann's SAX
 * reader with a TreeBuilder as its handler, so no nlohmann document is built on the way. Scalars
 * go straight to put, while containers wait on a stack until their end event and then go through
 * put themselves. A handler that returns false stops the reader and leaves its reason in failure,
 * which parse throws as an Error. dump walks the finished tree recursively into a single string.
 */
#include "platform/base/JsonValue.h"

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"

namespace engine {

namespace {

// Bytes outside A-Z must match exactly, whatever the locale, so the two cases of an accented
// letter stay different. 'K' (75) becomes 107, which is 'k'.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Builds the tree from nlohmann's SAX events. Floating-point numbers arrive with
// their own text; integers arrive as exact 64-bit values, whose decimal digits are
// the same number.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
  public:
    // Set once the outermost value is complete; until then the tree lives on the stack.
    JsonValue root;
    std::string failure;

    bool null() override { return put(JsonValue::null()); }
    bool boolean(bool v) override { return put(JsonValue::boolean(v)); }
    bool number_integer(number_integer_t v) override { return put(JsonValue::number(std::to_string(v))); }
    bool number_unsigned(number_unsigned_t v) override { return put(JsonValue::number(std::to_string(v))); }
    // An integer too large for 64 bits arrives here too and keeps its digits, because the rounded
    // double is ignored.
    bool number_float(number_float_t, const string_t& text) override { return put(JsonValue::number(text)); }
    bool string(string_t& v) override { return put(JsonValue::string(std::move(v))); }
    bool binary(binary_t&) override {
        failure = "binary values are not JSON";
        return false;
    }
    bool start_object(std::size_t) override { return open(JsonValue::object()); }
    // The value comes in a later event, so the name waits in pendingKey_ until put or open takes
    // it.
    bool key(string_t& name) override {
        pendingKey_ = std::move(name);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonValue::array()); }
    bool end_array() override { return close(); }
    // Where and what kind of error, never the text it stopped at: a reply's text can
    // hold a secret (the stats reply carries the cipher key) and errors reach the log.
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& e) override {
        std::string what = e.what();
        // The reader quotes the token it stopped at ("; last read: '...'", "number
        // overflow parsing '...'"), always as the token given here.
        for (const std::string& quoted : {"; last read: '" + lastToken + "'", " '" + lastToken + "'"}) {
            // An empty token would make the pattern a bare pair of quotes, which says nothing
            // about the input.
            if (lastToken.empty()) break;
            // The longer pattern is tried first, because the shorter one is its tail and would
            // leave "; last read:" behind. The search resumes at the same offset, since erasing
            // moved the rest of the text there.
            for (std::size_t at = what.find(quoted); at != std::string::npos; at = what.find(quoted, at)) {
                what.erase(at, quoted.size());
            }
        }
        // rfind at position 0 is a test for a leading "[json.exception."; the library's tag goes,
        // up to and including "] ".
        if (std::size_t prefix = what.find("] "); what.rfind("[json.exception.", 0) == 0 && prefix != std::string::npos)
            what.erase(0, prefix + 2);
        failure = what + " (at byte " + std::to_string(position) + ")";
        return false;
    }

  private:
    // The containers being filled, outermost first, each with the key it goes under.
    struct Open {
        JsonValue value;
        std::string key;
    };

    // A finished value becomes the root when nothing is open, otherwise it joins the innermost
    // container. pendingKey_ matters only when that container is an object.
    bool put(JsonValue v) {
        if (stack_.empty()) {
            root = std::move(v);
        } else if (stack_.back().value.isObject()) {
            stack_.back().value.add(std::move(pendingKey_), std::move(v));
        } else {
            stack_.back().value.push(std::move(v));
        }
        return true;
    }
    bool open(JsonValue container) {
        // The stack holds one entry for each open container, so with a limit of 200 the 200th
        // level still opens and the 201st stops the reader.
        if (stack_.size() >= JsonValue::kMaximumDepth) {
            failure = "JSON nested deeper than " + std::to_string(JsonValue::kMaximumDepth) + " levels";
            return false;
        }
        // The container's own key is put aside with it, because the members inside will overwrite
        // pendingKey_.
        stack_.push_back(Open{std::move(container), std::move(pendingKey_)});
        return true;
    }
    // Needs an open container, which holds because the reader pairs each end with a start. The
    // entry is popped before put, so that put sees the parent on top. In {"a":{"b":1}} the inner
    // object is stored with key "a", "b" passes through pendingKey_, and the end of the inner
    // object brings "a" back for the outer one.
    bool close() {
        Open done = std::move(stack_.back());
        stack_.pop_back();
        pendingKey_ = std::move(done.key);
        return put(std::move(done.value));
    }

    std::vector<Open> stack_;
    std::string pendingKey_;
};

}  // namespace

JsonValue JsonValue::parse(std::string_view text) {
    TreeBuilder builder;
    // The first flag makes text after the value an error, the second refuses comments.
    bool ok = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true, false);
    if (!ok) throw Error("unreadable JSON: " + (builder.failure.empty() ? std::string("malformed") : builder.failure));
    return std::move(builder.root);
}

JsonValue JsonValue::boolean(bool b) {
    JsonValue v;
    v.kind_ = Kind::kBool;
    v.bool_ = b;
    return v;
}

// The text is neither checked nor normalised, and dump writes it unchanged, so it must already be
// a JSON number.
JsonValue JsonValue::number(std::string text) {
    JsonValue v;
    v.kind_ = Kind::kNumber;
    v.text_ = std::move(text);
    return v;
}

JsonValue JsonValue::string(std::string text) {
    JsonValue v;
    v.kind_ = Kind::kString;
    v.text_ = std::move(text);
    return v;
}

JsonValue JsonValue::array() {
    JsonValue v;
    v.kind_ = Kind::kArray;
    return v;
}

JsonValue JsonValue::object() {
    JsonValue v;
    v.kind_ = Kind::kObject;
    return v;
}

// Searches backwards so that the last duplicate wins. The test i-- > 0 compares before it
// decrements, so the unsigned index reaches 0 and the loop ends there. The pointer refers into
// items_, so adding a member to this object can invalidate it.
const JsonValue* JsonValue::member(std::string_view name, bool ignoreCase) const {
    if (kind_ != Kind::kObject) return nullptr;
    for (std::size_t i = names_.size(); i-- > 0;) {
        if (ignoreCase ? equalIgnoringAsciiCase(names_[i], name) : names_[i] == name) return &items_[i];
    }
    return nullptr;
}

std::string JsonValue::dump() const {
    std::string out;
    dumpTo(out);
    return out;
}

void JsonValue::dumpTo(std::string& out) const {
    switch (kind_) {
        case Kind::kNull:
            out += "null";
            break;
        case Kind::kBool:
            out += bool_ ? "true" : "false";
            break;
        case Kind::kNumber:
            out += text_;
            break;
        case Kind::kString:
            // nlohmann does the quoting and escaping. With replace, ill-formed UTF-8 becomes
            // U+FFFD where the default would throw; other non-ASCII text is written as it is.
            out += nlohmann::json(text_).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            break;
        case Kind::kArray:
            out += '[';
            for (std::size_t i = 0; i < items_.size(); ++i) {
                if (i) out += ',';
                items_[i].dumpTo(out);
            }
            out += ']';
            break;
        case Kind::kObject:
            out += '{';
            for (std::size_t i = 0; i < items_.size(); ++i) {
                if (i) out += ',';
                // names_[i] belongs to items_[i]; add keeps the two lists the same length.
                out += nlohmann::json(names_[i]).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                out += ':';
                items_[i].dumpTo(out);
            }
            out += '}';
            break;
    }
}

std::string_view JsonValue::kindName(Kind kind) {
    switch (kind) {
        case Kind::kNull:
            return "null";
        case Kind::kBool:
            return "a boolean";
        case Kind::kNumber:
            return "a number";
        case Kind::kString:
            return "a text";
        case Kind::kArray:
            return "an array";
        case Kind::kObject:
            return "an object";
    }
    return "?";
}

}  // namespace engine
