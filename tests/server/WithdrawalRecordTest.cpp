// A withdrawal's fields are written in several places: the record (server/Records.h), the
// table's columns (the schema), the insert with its bindings, the column list and the
// positional reader (server/SqlStorage.cpp), and the reply (withdrawalJson). This holds
// them to one another on both stores: a record comes back field for field as it was
// stored, through every read, the table has a column for each field and no other, and
// the reply shows the fields the game reads.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "server/Service.h"
#include "server/SqlConnection.h"
#include "server/Storage.h"
#include "server/Text.h"

using namespace servertest;

namespace {

// A field of the record beside the column that keeps it, shown as text.
struct Field {
    const char* column;
    std::string shown;
};

// Every member of server::Withdrawal, in its order: a field added to the record (or taken
// from it) stops this from compiling until it is named here, with its column.
std::vector<Field> fieldsOf(const server::Withdrawal& w) {
    const auto& [seq, id, game, transactionHash, email, network, walletAddress, unityId, weiRequested, status, errorOn,
                 errorReason, pendingOn, completedOn, snapshot, createdAt, updatedAt, version, source, frameworkId,
                 reportedAt, review] = w;
    auto text = [](const std::optional<std::string>& v) { return v ? "'" + *v + "'" : std::string("null"); };
    auto number = [](const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : std::string("null"); };
    return {{"seq", std::to_string(seq)},
            {"id", id},
            {"game", game},
            {"transaction_hash", text(transactionHash)},
            {"email", email},
            {"network", network},
            {"wallet_address", walletAddress},
            {"unity_id", unityId},
            {"wei_requested", weiRequested},
            {"status", status},
            {"error_on", number(errorOn)},
            {"error_reason", text(errorReason)},
            {"pending_on", std::to_string(pendingOn)},
            {"completed_on", number(completedOn)},
            {"snapshot", snapshot},
            {"created_at", std::to_string(createdAt)},
            {"updated_at", std::to_string(updatedAt)},
            {"version", std::to_string(version)},
            {"source", source},
            {"framework_id", text(frameworkId)},
            {"reported_at", number(reportedAt)},
            {"review", text(review)}};
}

// The same record, field by field, naming the field that differs.
void expectSame(const server::Withdrawal& got, const server::Withdrawal& want, const std::string& read) {
    const auto g = fieldsOf(got), w = fieldsOf(want);
    for (std::size_t i = 0; i < w.size(); ++i) EXPECT_EQ(g[i].shown, w[i].shown) << read << ": " << w[i].column;
}

class WithdrawalRecord : public ::testing::TestWithParam<StoreKind> {};

TEST_P(WithdrawalRecord, EveryFieldHasItsColumnAndComesBackThroughEveryRead) {
    TempDir dir;
    const std::string url = freshStoreUrl(GetParam(), dir.path);
    auto storage = server::openStorage(url, 2);
    storage->migrate(server::seedNetworks());
    const std::string player = "1700000007";
    fund(*storage, player, "LTC", "1");
    const std::int64_t now = server::nowMillis();

    // One record with every optional field set and each field its own value, so that a
    // column read into the wrong field shows; one with every optional field empty.
    server::Framework framework{server::randomId(), "NON_LOGGED", "Fizzmarrow", "LTC", player, "{}", now, std::nullopt};
    storage->insertFramework(framework);
    server::Withdrawal full;
    full.id = server::randomId();
    full.game = "Fizzmarrow";
    full.transactionHash = "0xfeed";
    full.email = "full@example.com";
    full.network = "LTC";
    full.walletAddress = "LZx9vUQzq4tYxJ7pWkcR2mN8bH3sD5fG6a";
    full.unityId = player;
    full.weiRequested = "0.0012";
    full.status = "pending";
    full.errorOn = now - 5;
    full.errorReason = "an earlier reason";
    full.pendingOn = now - 4;
    full.completedOn = now - 3;
    full.snapshot = R"({"LTC":"x"})";
    full.createdAt = now - 2;
    full.updatedAt = now - 1;
    full.version = 7;
    full.source = server::kSourceWeb;
    full.frameworkId = framework.id;
    full.reportedAt = now - 6;
    full.review = "a reason to look";
    server::Withdrawal bare = full;
    bare.id = server::randomId();
    bare.email = "bare@example.com";
    bare.weiRequested = "0.0034";
    bare.transactionHash.reset();
    bare.errorOn.reset();
    bare.errorReason.reset();
    bare.completedOn.reset();
    bare.frameworkId.reset();
    bare.reportedAt.reset();
    bare.review.reset();
    bare.version = 0;
    bare.source = server::kSourceGame;

    std::vector<server::Withdrawal> stored;
    for (const server::Withdrawal& w : {full, bare}) {
        const server::InsertOutcome outcome = storage->insertWithdrawal(w, now - 60000);
        ASSERT_EQ(outcome.kind, server::InsertOutcome::Kind::kCreated) << w.email;
        EXPECT_GT(outcome.record.seq, 0);
        server::Withdrawal want = w;
        want.seq = outcome.record.seq;
        expectSame(outcome.record, want, "the insert's answer");
        stored.push_back(want);
    }
    for (const server::Withdrawal& want : stored) {
        auto byId = storage->withdrawal(want.id);
        ASSERT_TRUE(byId) << want.email;
        expectSame(*byId, want, "by id");
    }
    const struct {
        const char* read;
        std::vector<server::Withdrawal> got;
    } lists[] = {
        {"the history", storage->history(player, "Fizzmarrow", 10)},
        {"the pending list", storage->byStatus(std::string("pending"), 10)},
        {"the whole list", storage->byStatus(std::nullopt, 10)},
    };
    for (const auto& list : lists) {
        ASSERT_EQ(list.got.size(), stored.size()) << list.read;
        for (const server::Withdrawal& got : list.got) {
            const server::Withdrawal& want = got.id == full.id ? stored[0] : stored[1];
            expectSame(got, want, list.read);
        }
    }

    // The table holds a column for each field, and beside them only the amount as
    // repeats are told apart by it.
    std::set<std::string> want{"amount_key"};
    for (const Field& f : fieldsOf(full)) want.insert(f.column);
    const bool sqlite = GetParam() == StoreKind::kSqlite;
    auto raw = sqlite ? server::openSqlite(url.substr(std::string("sqlite://").size())) : server::openPostgres(url);
    const auto rows = raw->query(sqlite ? "SELECT name FROM pragma_table_info('withdrawals')"
                                        : "SELECT column_name FROM information_schema.columns "
                                          "WHERE table_name = 'withdrawals' AND table_schema = current_schema()",
                                 {});
    std::set<std::string> columns;
    for (const auto& row : rows) columns.insert(row[0].value_or(""));
    EXPECT_EQ(columns, want);

    // The reply: the game's and the page's names for the fields they read, the operator's
    // reason for a refusal among them. The number, the source, the link, the report and the
    // review are the service's own and stay out of it.
    const engine::JsonValue reply = server::withdrawalJson(stored[0], false);
    const struct {
        const char* member;
        std::string shown;
    } members[] = {
        {"_id", '"' + full.id + '"'},
        {"game", R"("Fizzmarrow")"},
        {"transactionHash", R"("0xfeed")"},
        {"email", R"("full@example.com")"},
        {"network", R"("LTC")"},
        {"walletAddress", R"("LZx9vUQzq4tYxJ7pWkcR2mN8bH3sD5fG6a")"},
        {"unityId", '"' + player + '"'},
        {"weiRequested", "0.0012"},
        {"status", R"("pending")"},
        {"errorOn", '"' + server::isoTime(*full.errorOn) + '"'},
        {"errorReason", R"("an earlier reason")"},
        {"pendingOn", '"' + server::isoTime(full.pendingOn) + '"'},
        {"completedOn", '"' + server::isoTime(*full.completedOn) + '"'},
        {"playerPrefsOnRequest", engine::JsonValue::string(full.snapshot).dump()},
        {"createdAt", '"' + server::isoTime(full.createdAt) + '"'},
        {"updatedAt", '"' + server::isoTime(full.updatedAt) + '"'},
        {"__v", "7"},
    };
    ASSERT_EQ(reply.names().size(), std::size(members));
    for (const auto& m : members) {
        const engine::JsonValue* value = reply.member(m.member);
        ASSERT_NE(value, nullptr) << m.member;
        EXPECT_EQ(value->dump(), m.shown) << m.member;
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, WithdrawalRecord, ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const ::testing::TestParamInfo<StoreKind>& p) { return storeName(p.param); });

}  // namespace
