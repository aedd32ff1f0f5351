// A SQLite connection keeps its prepared statements between calls: a kept statement that
// failed, or that was bound with other values, must answer the next call afresh.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/base/Error.h"
#include "server/SqlConnection.h"

namespace {

TEST(SqliteConnection, AKeptStatementAnswersAfreshAfterAFailureAndOtherValues) {
    servertest::TempDir dir;
    auto c = server::openSqlite((dir.path / "store.db").string());
    c->execute("CREATE TABLE t (k TEXT PRIMARY KEY, v TEXT)");
    const std::string insert = "INSERT INTO t (k, v) VALUES (?, ?) RETURNING k";
    const std::string read = "SELECT v FROM t WHERE k = ?";

    EXPECT_EQ(c->query(insert, {std::string("a"), std::string("1")}).size(), 1u);
    EXPECT_THROW(c->query(insert, {std::string("a"), std::string("2")}), engine::Error);  // the key is taken
    // The statement that failed is reset: the next row goes in, and a missing value is NULL,
    // not the one bound before.
    EXPECT_EQ(c->query(insert, {std::string("b"), server::SqlValue{}}).size(), 1u);
    auto b = c->query(read, {std::string("b")});
    ASSERT_EQ(b.size(), 1u);
    EXPECT_FALSE(b[0][0].has_value());
    EXPECT_EQ(c->query(read, {std::string("a")}).at(0).at(0).value_or(""), "1");
    EXPECT_TRUE(c->query(read, {std::string("c")}).empty());

    // A statement kept from before a change of the table sees the change.
    const std::string all = "SELECT * FROM t WHERE k = ?";
    EXPECT_EQ(c->query(all, {std::string("a")}).at(0).size(), 2u);
    c->execute("ALTER TABLE t ADD COLUMN w TEXT DEFAULT 'x'");
    EXPECT_EQ(c->query(all, {std::string("a")}).at(0).size(), 3u);

    // More texts than the connection keeps still run, each on a statement of its own.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(c->query("SELECT ? + " + std::to_string(i), {std::int64_t{1}}).at(0).at(0).value_or(""),
                  std::to_string(i + 1));
}

}  // namespace
