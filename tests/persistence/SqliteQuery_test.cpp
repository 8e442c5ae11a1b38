/*
 * Fixes the exact SQL text that chained SqliteQuery calls build, the literals that Quote makes,
 * and the pooling of the string builders behind the queries. A query can be used between Active,
 * which takes a builder and clears it, and Dispose, which hands the builder back; the calls in
 * between append to it and ToString returns the text. The queries share one static pool, so tests
 * that count its idle builders empty it first.
 */
#include "persistence/SqliteQuery.h"

#include <gtest/gtest.h>

#include <functional>

#include "persistence/Type.h"
#include "support/LogCapture.h"

namespace slidekit::persistence {
namespace {

constexpr const char* INACTIVE = "当前Query没有被激活！！！请先使用Active激活";

// Runs a chain on a newly activated query and returns its text. If the query were inactive,
// ToString would give no value and value() would throw.
std::string Build(const std::function<void(SqliteQuery&)>& chain) {
    SqliteQuery query;
    query.Active();
    chain(query);
    std::string text = query.ToString().value();
    query.Dispose();
    return text;
}

TEST(SqliteQuery, ProducesTheExactTextOfEachChain) {
    struct Case {
        const char* name;
        std::function<void(SqliteQuery&)> chain;
        // Blanks are part of the expected text. From ends with a blank and Where does not, so two
        // empty fragments give "FROM  WHERE " with two blanks in the middle, and Where followed by
        // Like gives "WHERE nameLIKE". Column lists are joined with "," but VALUES with ", ".
        std::string expected;
    } cases[] = {
        {"create table",
         [](SqliteQuery& q) { q.CreateTable("Level", {{"id", Type::Int}, {"name", Type::String}}); },
         "CREATE TABLE Level (id INT,name TEXT)"},
        {"insert", [](SqliteQuery& q) { q.InsertInto("Level")->Values({"1", "'abc'"}); },
         "INSERT INTO Level VALUES (1, 'abc')"},
        {"update", [](SqliteQuery& q) { q.Update("Level")->Set({{"name", "'xyz'"}})->Where("id = 1"); },
         "UPDATE Level SET name = 'xyz' WHERE id = 1"},
        {"select", [](SqliteQuery& q) { q.Select({"id", "name"})->From("Level")->Where("id = 1"); },
         "SELECT id,name FROM Level WHERE id = 1"},
        {"delete", [](SqliteQuery& q) { q.Delete()->From("Level")->Where("id = 1"); },
         "DELETE FROM Level WHERE id = 1"},
        {"alter", [](SqliteQuery& q) { q.AlterTable("Level")->AddColumn("star", Type::Int); },
         "ALTER TABLE Level ADD COLUMN star INT "},
        {"rename", [](SqliteQuery& q) { q.AlterTable("Level")->RenameTo("Stage"); }, "ALTER TABLE Level RENAME TO Stage "},
        {"drop leaves no blank", [](SqliteQuery& q) { q.DropTable("Level")->Custom(";"); }, "DROP TABLE Level;"},
        {"custom is unchanged", [](SqliteQuery& q) { q.Custom(" a  b ")->Custom("c"); }, " a  b c"},
        {"single value", [](SqliteQuery& q) { q.Values({"7"}); }, "VALUES (7)"},
        {"no values", [](SqliteQuery& q) { q.Values({}); }, "VALUES "},
        {"single column", [](SqliteQuery& q) { q.Select({"*"}); }, "SELECT * "},
        {"no columns", [](SqliteQuery& q) { q.Select({}); }, "SELECT "},
        {"empty create", [](SqliteQuery& q) { q.CreateTable("T", {}); }, "CREATE TABLE T ()"},
        {"empty set", [](SqliteQuery& q) { q.Set({}); }, "SET "},
        {"set of two", [](SqliteQuery& q) { q.Set({{"a", "1"}, {"b", "2"}}); }, "SET a = 1,b = 2 "},
        {"where then like runs on", [](SqliteQuery& q) { q.Where("name")->Like("'a%'"); }, "WHERE nameLIKE 'a%' "},
        {"float and bool types", [](SqliteQuery& q) { q.CreateTable("T", {{"f", Type::Float}, {"b", Type::Bool}}); },
         "CREATE TABLE T (f FLOAT,b BOOL)"},
        {"empty fragments append nothing", [](SqliteQuery& q) { q.From("")->Where(""); }, "FROM  WHERE "},
    };
    for (const auto& c : cases) EXPECT_EQ(Build(c.chain), c.expected) << c.name;
}

TEST(SqliteQuery, ToStringLogsTheTextItReturns) {
    testing::LogCapture log;
    SqliteQuery query;
    query.Active()->Select({"id"})->From("Level");
    EXPECT_EQ(query.ToString(), "SELECT id FROM Level ");
    EXPECT_EQ(log->Messages(platform::LogLevel::Info), std::vector<std::string>{"SELECT id FROM Level "});
    query.Dispose();
}

TEST(SqliteQuery, AnInactiveQueryWarnsAndGivesNull) {
    testing::LogCapture log;
    SqliteQuery query;
    EXPECT_EQ(query.ToString(), std::nullopt);
    EXPECT_TRUE(query.Select({"id"}) == nullptr);
    EXPECT_TRUE(query.Custom("x") == nullptr);
    // One warning for each of the three calls above. The list is compared before the next Select,
    // which would add a fourth.
    EXPECT_EQ(log->Messages(platform::LogLevel::Warning), (std::vector<std::string>{INACTIVE, INACTIVE, INACTIVE}));
    // Chaining on the null result fails in the caller.
    EXPECT_THROW(query.Select({"id"})->From("Level"), std::logic_error);
}

TEST(SqliteQuery, CopiesShareTheTextButNotTheFlag) {
    testing::LogCapture log;
    SqliteQuery query;
    // Get copies the query while it is active. Both objects then append to the same builder, but
    // each has its own active flag.
    SqliteQuery copy = query.Active()->Select({"id"}).Get();
    copy.From("Level");
    EXPECT_EQ(query.ToString(), "SELECT id FROM Level ");
    copy.Dispose();
    EXPECT_FALSE(copy.IsActive());
    // Dispose clears the flag only on the object it is called on.
    EXPECT_TRUE(query.IsActive());
    EXPECT_EQ(copy.ToString(), std::nullopt);
    EXPECT_TRUE(log->Contains(INACTIVE));
}

TEST(SqliteQuery, ActiveStartsFromAClearedBuilder) {
    SqliteQuery first;
    first.Active()->Custom("old text");
    first.Dispose();  // back in the pool, text still in it
    // The pool hands out the builder returned last, so this query gets the one that still holds
    // "old text". Without the clearing in Active the result would be "old textnew".
    EXPECT_EQ(Build([](SqliteQuery& q) { q.Custom("new"); }), "new");
}

TEST(SqliteQuery, QuoteMakesLiteralsThatReadBackUnchanged) {
    struct Case {
        DbValue value;
        // A quote inside text is doubled, so O'Brien's becomes 'O''Brien''s'. The real number 2.0
        // keeps its decimal point, as SQLite would read a bare 2 as an integer. Blob bytes become
        // hex digits, with 00 AB giving X'00AB'.
        std::string expected;
    } cases[] = {
        {DbValue(), "NULL"},
        {DbValue(42), "42"},
        {DbValue(-7LL), "-7"},
        {DbValue(2.0), "2.0"},
        {DbValue(0.5), "0.5"},
        {DbValue("plain"), "'plain'"},
        {DbValue("O'Brien's"), "'O''Brien''s'"},
        {DbValue("'; DROP TABLE Level; --"), "'''; DROP TABLE Level; --'"},
        {DbValue(""), "''"},
        {DbValue(Blob{0x00, 0xAB}), "X'00AB'"},
    };
    for (const auto& c : cases) EXPECT_EQ(SqliteQuery::Quote(c.value), c.expected) << c.expected;
    // SQLite stops reading SQL at a NUL, so such text cannot be written as a literal and is
    // refused. The explicit length 3 keeps the NUL in the string; without it the string would end
    // after "a".
    EXPECT_THROW(SqliteQuery::Quote(DbValue(std::string("a\0b", 3))), std::invalid_argument);
}

TEST(StringBuilderPool, KeepsAtMostTenIdleBuildersLastInFirstOut) {
    StringBuilderPool pool;
    std::vector<StringBuilderRef> builders;
    // Eleven builders, one more than the pool keeps.
    for (int i = 0; i < 11; ++i) builders.push_back(pool.New());
    for (auto& b : builders) pool.Push(b);
    EXPECT_EQ(pool.Count(), 10);
    EXPECT_EQ(pool.Pop(), builders[9]);  // the eleventh was dropped
    pool.SetSize(3);                     // the cap is fixed
    pool.Push(builders[10]);
    pool.Push(builders[0]);
    // The Pop left nine. The first Push brings the pool back to ten and the second adds nothing,
    // so the call to SetSize changed neither limit nor content.
    EXPECT_EQ(pool.Count(), 10);
    pool.Dispose();
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_NE(pool.Pop(), nullptr);  // an empty pool makes a new one
    // The builder made for an empty pool goes to the caller and is not counted as idle.
    EXPECT_EQ(pool.Count(), 0);
}

TEST(StringBuilderPool, DisposedQueriesGiveTheirBuildersBack) {
    // Other tests may have left builders in the shared pool, so it is emptied to make the counts
    // exact.
    StringBuilders::Dispose();
    SqliteQuery a;
    a.Active();
    a.Dispose();
    EXPECT_EQ(StringBuilders::Pool().Count(), 1);
    SqliteQuery b;
    b.Active();
    // b took the builder that a had returned, so the count goes from 1 to 0.
    EXPECT_EQ(StringBuilders::Pool().Count(), 0);
    b.Dispose();
    StringBuilders::Dispose();
}

TEST(StringBuilderPool, AQueryDisposedTwiceDoesNotShareItsBuilder) {
    StringBuilders::Dispose();
    SqliteQuery query;
    SqliteQuery copy = query.Active()->Custom("old").Get();
    query.Dispose();
    query.Dispose();
    copy.Dispose();  // a copy shares the builder: it is idle once, not three times
    EXPECT_EQ(StringBuilders::Pool().Count(), 1);

    // Were the builder in the pool twice, a and b would both receive it. Activating b would clear
    // what a wrote, and a would then read "SELECT 2".
    SqliteQuery a, b;
    a.Active()->Custom("SELECT 1");
    b.Active()->Custom("SELECT 2");
    EXPECT_EQ(a.ToString(), "SELECT 1");
    EXPECT_EQ(b.ToString(), "SELECT 2");
    a.Dispose();
    b.Dispose();
    StringBuilders::Dispose();
}

}  // namespace
}  // namespace slidekit::persistence
