/*
 * Checks how DataReaderUtility turns an open SQLite reader into a dictionary of rows, using a real
 * database file. The fixture fills a three-row table in a temporary folder, and its Run helper
 * gives each test a shared reader over one statement. Converting uses the reader up, so the tests
 * also look at what remains: a reader without rows left, a null pointer and a closed reader give
 * no value, while repeated column names throw.
 */
#include "persistence/DataReaderUtility.h"

#include <gtest/gtest.h>

#include "persistence/SqliteDataReader.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace slidekit::persistence {
namespace {

class ReaderToDictionarysTest : public ::testing::Test {
protected:
    ReaderToDictionarysTest() : connection((dir / "t.db").string()) {
        connection.Open();
        Run("CREATE TABLE Level (id INT, name TEXT, best INT);"
            "INSERT INTO Level VALUES (1, 'a', 10), (2, 'b', NULL), (3, 'c', 30)");
    }
    std::shared_ptr<IDataReader> Run(const std::string& sql) {
        return std::make_shared<SqliteDataReader>(connection.CreateCommand(sql)->ExecuteReader());
    }
    // Declared before the connection, so the folder exists when the path is built and goes away
    // only after the connection object.
    slidekit::testing::TempDir dir;
    SqliteConnection connection;
};

TEST_F(ReaderToDictionarysTest, RowsAreNumberedFromZeroWithEveryColumnNullsIncluded) {
    auto reader = Run("SELECT id, name, best FROM Level ORDER BY id");
    auto rows = DataReaderUtility::ReaderToDictionarys(reader);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->Count(), 3u);
    std::int32_t expectedKey = 0;
    for (const auto& [key, row] : *rows) {
        EXPECT_EQ(key, expectedKey++);
        EXPECT_EQ(row.Count(), 3u);
    }
    EXPECT_EQ(rows->At(2).At("name"), DbValue("c"));
    ASSERT_NE(rows->At(1).Find("best"), nullptr);  // present, holding NULL
    EXPECT_TRUE(rows->At(1).At("best").IsNull());
    EXPECT_EQ(rows->At(0).begin()->first, "id");  // column order kept
    EXPECT_FALSE(reader->IsClosed());              // left open after the last row
    EXPECT_FALSE(reader->Read());
}

TEST_F(ReaderToDictionarysTest, NoRowsGiveNoneAndSoDoesASecondConversion) {
    // A statement that returns no columns counts as empty, just like a SELECT that matches
    // nothing.
    EXPECT_FALSE(DataReaderUtility::ReaderToDictionarys(Run("SELECT * FROM Level WHERE id > 9")).has_value());
    EXPECT_FALSE(DataReaderUtility::ReaderToDictionarys(Run("DELETE FROM Level WHERE id = 9")).has_value());
    auto reader = Run("SELECT * FROM Level");
    EXPECT_TRUE(DataReaderUtility::ReaderToDictionarys(reader).has_value());
    EXPECT_FALSE(DataReaderUtility::ReaderToDictionarys(reader).has_value());
}

TEST_F(ReaderToDictionarysTest, NullAndClosedReadersGiveNone) {
    slidekit::testing::LogCapture log;
    EXPECT_FALSE(DataReaderUtility::ReaderToDictionarys(nullptr).has_value());
    // Null is passed over silently, whereas a closed reader logs one Info message.
    EXPECT_TRUE(log->Messages().empty());
    auto reader = Run("SELECT * FROM Level");
    reader->Close();
    EXPECT_FALSE(DataReaderUtility::ReaderToDictionarys(reader).has_value());
    EXPECT_EQ(log->Messages(platform::LogLevel::Info), std::vector<std::string>{"dataReader已经被关闭！！！"});
}

TEST_F(ReaderToDictionarysTest, TwoColumnsOfOneNameAreAnError) {
    // The alias makes both columns "id", which a dictionary keyed by column name cannot hold
    // twice.
    EXPECT_THROW(DataReaderUtility::ReaderToDictionarys(Run("SELECT id, name AS id FROM Level")), std::invalid_argument);
}

}  // namespace
}  // namespace slidekit::persistence
