/*
 * Writes folders of SQL text into a temporary directory, builds databases from them and looks at
 * the result with a plain SQLite connection. Each test lays out its own src tree, calls
 * BuildSeedDatabases with a source and an output folder, and then checks the returned paths, what
 * is left in the output folder, or the error.
 */
#include "persistence/SeedDatabases.h"

#include <gtest/gtest.h>

#include "persistence/Sqlite.h"
#include "support/TempDir.h"

namespace slidekit::persistence {
namespace {

// Opens a connection of its own for one query and returns the first column of the first row. A
// query without rows gives the text "<no row>", which then fails the caller's comparison.
DbValue Scalar(const std::filesystem::path& database, const std::string& sql) {
    SqliteConnection connection(database.string());
    connection.Open();
    auto reader = connection.CreateCommand(sql)->ExecuteReader();
    return reader->Read() ? reader->GetValue(0) : DbValue("<no row>");
}

TEST(SeedDatabases, EachSqlFileBecomesADatabaseOfItsName) {
    testing::TempDir dir;
    dir.Write("src/databases/levelsData.sql",
              "CREATE TABLE Level (id INT, board TEXT);\n"
              "INSERT INTO Level VALUES (1, 'a');\n"
              "SELECT * FROM Level;  -- a query does not end the build\n"
              "INSERT INTO Level VALUES (2, 'b');\n");
    dir.Write("src/databases/userData.sql", "CREATE TABLE Progress (level INT PRIMARY KEY, best INT);");
    dir.Write("src/databases/notes.txt", "not SQL");
    auto built = BuildSeedDatabases(dir / "src", dir / "out" / "StreamingAssets");
    // Two, although the folder holds three files: notes.txt is passed over.
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0].filename(), "levelsData.db");
    EXPECT_EQ(Scalar(built[0], "SELECT group_concat(board) FROM Level"), DbValue("a,b"));
    EXPECT_EQ(Scalar(built[1], "SELECT count(*) FROM Progress"), DbValue(0));
    // One file each: no journal or temporary file beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out" / "StreamingAssets"), {}), 2);
}

TEST(SeedDatabases, BadSqlNamesTheFileAndLeavesNoDatabase) {
    testing::TempDir dir;
    dir.Write("src/databases/levelsData.sql", "CREATE TABLE Level (id INT);\nINSERT INTO Levle VALUES (1);\n");
    try {
        BuildSeedDatabases(dir / "src", dir / "out");
        FAIL() << "no error";
    } catch (const SeedDatabaseError& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("databases/levelsData.sql"), std::string::npos) << message;
        EXPECT_NE(message.find("no such table: Levle"), std::string::npos) << message;
    }
    // The CREATE before the misspelt INSERT is valid, so an empty folder shows that no half-built
    // database stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 0);
}

TEST(SeedDatabases, ADatabaseCopiedAlreadyIsNotReplaced) {
    testing::TempDir dir;
    dir.Write("src/databases/userData.sql", "CREATE TABLE T (a);");
    dir.Write("out/userData.db", "copied");
    EXPECT_THROW(BuildSeedDatabases(dir / "src", dir / "out"), SeedDatabaseError);
    // A source folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(BuildSeedDatabases(dir / "no-such-source", dir / "out").empty());
}

}  // namespace
}  // namespace slidekit::persistence
