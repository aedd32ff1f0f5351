// Fuzz target for the JSON record readers: whatever a peer sends, reading ends in a
// record or in engine::Error, never in a crash; and a parsed tree written out reads
// back as the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/JsonRecord.h"

namespace {

// Also serves as the element type of Outer's requests, so one input can exercise nested records.
struct Inner {
    engine::JsonNumberText amount;
    std::string network;
    std::int32_t count = 0;
    engine::text::Decimal exact;
    // Hands the visitor each key with a reference to its member; keys may differ from member
    // names, as "weiRequested" fills amount.
    template <typename F>
    void jsonFields(F&& field) {
        field("weiRequested", amount);
        field("network", network);
        field("count", count);
        field("minWithdrawal", exact);
    }
};

struct Outer {
    std::string _id;
    // The integer widths differ on purpose of range: 2147483648 is one too many here but fits big.
    std::int32_t base_reward = 0;
    std::int64_t big = 0;
    float baseReward = 0;
    bool disabled = false;
    engine::JsonValue transactionHash;
    engine::JsonDateTime createdAt;
    std::optional<std::int32_t> maybe;
    std::vector<Inner> requests;
    template <typename F>
    void jsonFields(F&& field) {
        field("_id", _id);
        field("base_reward", base_reward);
        field("big", big);
        field("baseReward", baseReward);
        field("disabled", disabled);
        field("transactionHash", transactionHash);
        field("createdAt", createdAt);
        field("maybe", maybe);
        field("requests", requests);
    }
};

// Drops the record, since only how reading ends matters: engine::Error is accepted, any other
// exception escapes and stops the fuzzer.
template <typename T>
void tryRead(std::string_view text) {
    try {
        (void)engine::readJsonOrNull<T>(text);
    } catch (const engine::Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes carry no terminating zero, so size alone bounds the view.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    tryRead<Outer>(text);
    // An array at the top reaches Inner without needing a "requests" key.
    tryRead<std::vector<Inner>>(text);
    try {
        engine::JsonValue tree = engine::JsonValue::parse(text);
        std::string once = tree.dump();
        std::string twice = engine::JsonValue::parse(once).dump();
        // Compares two dumps rather than the input, whose spacing need not survive parsing.
        if (once != twice) std::abort();
    } catch (const engine::Error&) {
    }
    return 0;
}
