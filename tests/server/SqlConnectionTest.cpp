// A connection keeps its prepared statements between calls, on both stores: a kept
// statement that failed, that was bound with other values, or that was prepared in a
// transaction rolled back since must answer the next call afresh.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/base/Error.h"
#include "server/SqlConnection.h"

using servertest::StoreKind;

namespace {

class SqlConnection : public ::testing::TestWithParam<StoreKind> {};

TEST_P(SqlConnection, AKeptStatementAnswersAfreshAfterAFailureAndOtherValues) {
    servertest::TempDir dir;
    auto c = GetParam() == StoreKind::kSqlite ? server::openSqlite((dir.path / "store.db").string())
                                              : server::openPostgres(servertest::PgCluster::instance().freshDatabase());
    c->execute("CREATE TABLE t (k TEXT PRIMARY KEY, v TEXT)");
    const std::string insert = "INSERT INTO t (k, v) VALUES (?, ?) RETURNING k";
    const std::string read = "SELECT v FROM t WHERE k = ?";

    // Prepared inside a transaction that is then rolled back: the row goes, the statements stay.
    c->execute("BEGIN");
    EXPECT_EQ(c->query(insert, {std::string("a"), std::string("0")}).size(), 1u);
    EXPECT_EQ(c->query(read, {std::string("a")}).size(), 1u);
    c->execute("ROLLBACK");
    EXPECT_TRUE(c->query(read, {std::string("a")}).empty());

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
        EXPECT_EQ(
            c->query("SELECT CAST(? AS BIGINT) + " + std::to_string(i), {std::int64_t{1}}).at(0).at(0).value_or(""),
            std::to_string(i + 1));
}

INSTANTIATE_TEST_SUITE_P(Stores, SqlConnection, ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const ::testing::TestParamInfo<StoreKind>& p) { return servertest::storeName(p.param); });

}  // namespace
