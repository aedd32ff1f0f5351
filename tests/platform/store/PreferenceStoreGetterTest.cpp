// The getter table, run against every store: what each getter gives for a missing
// key, for a key of its own kind and for a key of another kind, before and after the
// store is reopened (the in-memory store has nothing to reopen).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "TempFolder.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/SqlitePreferenceStore.h"

namespace {

using engine::PreferenceStore;

// Both makers offer a store pointer and reopen(), which is all the typed fixture needs to run the
// same tests on either store.
struct MemoryStoreMaker {
    std::unique_ptr<PreferenceStore> store = std::make_unique<engine::MemoryPreferenceStore>();
    void reopen() {}
};

struct SqliteStoreMaker {
    // Declared before the store, because the store's path comes from it and the store must be
    // destroyed while the folder still exists.
    TempFolder folder;
    std::unique_ptr<PreferenceStore> store = std::make_unique<engine::SqlitePreferenceStore>(folder.file("prefs.db"));
    // Drops the store without a save: its destructor must write what was set.
    void reopen() {
        // The old store has to be gone before the new one opens. A plain assignment would build
        // the new store first, and it would read the file before the old one had written its
        // values.
        store.reset();
        store = std::make_unique<engine::SqlitePreferenceStore>(folder.file("prefs.db"));
    }
};

template <typename Maker>
class PreferenceStoreGetters : public ::testing::Test {
  public:
    Maker maker;
    // Looks the store up at every call, since reopen() can replace the object. A reference kept
    // across a reopen would dangle.
    PreferenceStore& store() { return *maker.store; }
};

using Makers = ::testing::Types<MemoryStoreMaker, SqliteStoreMaker>;
class MakerNames {
  public:
    template <typename T>
    static std::string GetName(int) {  // NOLINT(readability-identifier-naming): named by GoogleTest
        // The names end up in the test names, as in "PreferenceStoreGetters/Sqlite", in place of
        // plain indexes.
        return std::is_same_v<T, MemoryStoreMaker> ? "Memory" : "Sqlite";
    }
};
TYPED_TEST_SUITE(PreferenceStoreGetters, Makers, MakerNames);

// Floats are compared by their bits because == calls a NaN unequal to itself and takes -0.0 for
// 0.0.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

enum class Kind { kInt, kFloat, kText };

// Only the value field that matches kind is used; the others are filler.
struct Case {
    const char* key;
    Kind kind;
    std::int32_t i;
    float f;
    std::string s;
};

// The values sit at the edges of each kind. The text with a NUL is given its length of 3, as it
// would otherwise end at "a". The last key is empty and must work like any other.
const Case kCases[] = {
    {"int", Kind::kInt, 42, 0.0f, ""},
    {"intMin", Kind::kInt, std::numeric_limits<std::int32_t>::min(), 0.0f, ""},
    {"intMax", Kind::kInt, std::numeric_limits<std::int32_t>::max(), 0.0f, ""},
    {"float", Kind::kFloat, 0, 0.1f, ""},
    {"negativeZero", Kind::kFloat, 0, -0.0f, ""},
    {"nanPayload", Kind::kFloat, 0, std::bit_cast<float>(0x7fc12345u), ""},
    {"subnormal", Kind::kFloat, 0, std::numeric_limits<float>::denorm_min(), ""},
    {"infinity", Kind::kFloat, 0, -std::numeric_limits<float>::infinity(), ""},
    {"text", Kind::kText, 0, 0.0f, "h\xc3\xa9llo w\xc3\xb6rld"},
    {"emptyText", Kind::kText, 0, 0.0f, ""},
    {"textWithNul", Kind::kText, 0, 0.0f, std::string("a\0b", 3)},
    {"LEVEL12", Kind::kText, 0, 0.0f, std::string(5000, 'x')},
    {"", Kind::kInt, -7, 0.0f, ""},
};

void setAll(PreferenceStore& store) {
    for (const Case& c : kCases) {
        // Each key first holds a value of another kind: the last set decides its kind.
        store.setString(c.key, "before");
        switch (c.kind) {
            case Kind::kInt:
                store.setInt(c.key, c.i);
                break;
            case Kind::kFloat:
                store.setFloat(c.key, c.f);
                break;
            case Kind::kText:
                store.setString(c.key, c.s);
                break;
        }
    }
}

// A getter of the wrong kind gives its fallback even though the key exists. For "int", getInt
// gives 42 with or without a fallback, getFloat gives 0.0 and then 2.5, and getString gives "" and
// then "fallback".
void expectAll(PreferenceStore& store) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string("key \"") + c.key + "\"");
        EXPECT_TRUE(store.hasKey(c.key));
        // Default fallbacks, then fallbacks of our own for the wrong getters.
        EXPECT_EQ(store.getInt(c.key), c.kind == Kind::kInt ? c.i : 0);
        EXPECT_EQ(bits(store.getFloat(c.key)), bits(c.kind == Kind::kFloat ? c.f : 0.0f));
        EXPECT_EQ(store.getString(c.key), c.kind == Kind::kText ? c.s : "");
        EXPECT_EQ(store.getInt(c.key, 77), c.kind == Kind::kInt ? c.i : 77);
        EXPECT_EQ(bits(store.getFloat(c.key, 2.5f)), bits(c.kind == Kind::kFloat ? c.f : 2.5f));
        EXPECT_EQ(store.getString(c.key, "fallback"), c.kind == Kind::kText ? c.s : "fallback");
    }
}

TYPED_TEST(PreferenceStoreGetters, MissingKeyGivesTheFallback) {
    // The first pass asks a fresh store and the second a reopened one, so a read that created its
    // key would show up.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_FALSE(this->store().hasKey("missing"));
        EXPECT_EQ(this->store().getInt("missing"), 0);
        EXPECT_EQ(bits(this->store().getFloat("missing")), bits(0.0f));
        EXPECT_EQ(this->store().getString("missing"), "");
        EXPECT_EQ(this->store().getInt("missing", -3), -3);
        EXPECT_EQ(this->store().getFloat("missing", 1.5f), 1.5f);
        EXPECT_EQ(this->store().getString("missing", "x"), "x");
        this->maker.reopen();
    }
}

TYPED_TEST(PreferenceStoreGetters, EachKindReadsBackAndOtherGettersGiveTheirFallback) {
    setAll(this->store());
    expectAll(this->store());
    // Nothing was saved explicitly, so the SQLite store passes only if closing it writes every
    // pending value.
    this->maker.reopen();
    expectAll(this->store());
}

TYPED_TEST(PreferenceStoreGetters, DeleteKeyAndDeleteAll) {
    this->store().setInt("a", 1);
    this->store().setFloat("b", 2.0f);
    this->store().setString("c", "3");
    // Saving first puts "b" in the file, so the delete has to remove a stored row and not just
    // drop a pending value.
    this->store().save();
    this->store().deleteKey("b");
    this->store().deleteKey("never-set");
    this->maker.reopen();
    EXPECT_TRUE(this->store().hasKey("a"));
    EXPECT_FALSE(this->store().hasKey("b"));
    EXPECT_EQ(this->store().getFloat("b", 9.0f), 9.0f);
    EXPECT_EQ(this->store().getString("c"), "3");

    this->store().deleteAll();
    // Set after the delete-all and before any save: the two must be applied in this order, or
    // "after" would be wiped as well.
    this->store().setInt("after", 5);
    this->maker.reopen();
    EXPECT_FALSE(this->store().hasKey("a"));
    EXPECT_FALSE(this->store().hasKey("c"));
    EXPECT_EQ(this->store().getInt("after"), 5);
}

}  // namespace
