/*
 * Loads, queries and closes the two databases userData and levelsData through one manager. OnLoad
 * turns the packaged seeds into working files in the writable folder, Connect opens those files,
 * and SQL can run after that until OnTearDown closes them. The tests follow that order and leave a
 * step out to see how the manager refuses. Where messages matter, a log capture starts just before
 * the step under test, so messages from earlier steps do not count.
 */
#include "persistence/DatabaseManager.h"

#include <gtest/gtest.h>

#include "DataFoldersFixture.h"
#include "persistence/SqliteDatabase.h"
#include "persistence/SqliteQuery.h"
#include "support/LogCapture.h"

namespace slidekit::persistence {
namespace {

using platform::LogLevel;

class DatabaseManagerTest : public testing::DataFoldersTest {
protected:
    // The manager member is built before this body runs, so it exists before its seeds do. That
    // works because seeds are looked for in OnLoad, which also lets a test remove one first.
    DatabaseManagerTest() {
        MakeDatabase(PackagedFile("userData"), "CREATE TABLE Progress (level INT)");
        MakeDatabase(PackagedFile("levelsData"), "CREATE TABLE Level (id INT); INSERT INTO Level VALUES (1), (2)");
    }
    DatabaseManager manager;
};

TEST_F(DatabaseManagerTest, OnLoadCreatesBothDatabasesInOrderWithoutConnecting) {
    EXPECT_EQ(manager.Priority(), -100);
    manager.OnLoad();
    EXPECT_TRUE(manager.LoadComplete());
    auto databases = manager.Databases();
    ASSERT_EQ(databases.size(), 2u);
    EXPECT_EQ(databases[0]->Name(), "userData");
    EXPECT_EQ(databases[1]->Name(), "levelsData");
    EXPECT_EQ(manager.GetDatabase("levelsData"), databases[1]);
    EXPECT_TRUE(std::filesystem::exists(WorkingFile("userData")));
    EXPECT_TRUE(std::filesystem::exists(WorkingFile("levelsData")));
    // Loading made the files but opened no connection, and running SQL in that state throws
    // instead of giving null.
    EXPECT_THROW(manager.ExecuteString("levelsData", "SELECT 1"), std::logic_error);
}

TEST_F(DatabaseManagerTest, ADatabaseTheGameShipsNoSeedForStartsEmpty) {
    std::filesystem::remove(PackagedFile("levelsData"));
    slidekit::testing::LogCapture log;
    manager.OnLoad();
    EXPECT_TRUE(manager.LoadComplete());
    // The whole list of warnings is compared, so a warning about userData, whose seed exists,
    // would fail here too.
    EXPECT_EQ(log->Messages(LogLevel::Warning),
              std::vector<std::string>{"database 'levelsData' has no seed: '" + PackagedFile("levelsData") +
                                       "' is missing; it starts as an empty database"});
    manager.Connect();
    // sqlite_master lists the tables and other objects of a SQLite database, so a count of 0
    // proves the file is empty yet usable.
    auto reader = manager.ExecuteString("levelsData", "SELECT count(*) FROM sqlite_master");
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->Read());
    EXPECT_EQ(reader->GetValue(0), DbValue(0));
    // The other database is seeded as ever.
    EXPECT_NE(manager.ExecuteString("userData", "SELECT level FROM Progress"), nullptr);
}

TEST_F(DatabaseManagerTest, AddingANamePresentAlreadyKeepsTheFirst) {
    manager.OnLoad();
    auto first = manager.GetDatabase("userData");
    slidekit::testing::LogCapture log;
    manager.AddDatabase(std::make_shared<SqliteDatabase>("userData", std::nullopt));
    EXPECT_EQ(log->Messages(LogLevel::Error), std::vector<std::string>{"已经包含这个数据库！！！userData"});
    // Compares pointers: the object from OnLoad must survive, not merely some database of that
    // name.
    EXPECT_EQ(manager.GetDatabase("userData"), first);
    EXPECT_EQ(manager.Databases().size(), 2u);
}

TEST_F(DatabaseManagerTest, AnUnknownNameIsLoggedAndGivesNull) {
    manager.OnLoad();
    manager.Connect();
    slidekit::testing::LogCapture log;
    SqliteQuery query;
    query.Active()->Select({"1"});
    EXPECT_EQ(manager.GetDatabase("nope"), nullptr);
    EXPECT_EQ(manager.ExecuteQuery("nope", query), nullptr);
    EXPECT_EQ(manager.ExecuteString("nope", "SELECT 1"), nullptr);
    query.Dispose();
    // Three lookups by the unknown name, one message from each.
    EXPECT_EQ(log->Messages(LogLevel::Info),
              std::vector<std::string>(3, "没有这个数据库！！！nope"));
}

TEST_F(DatabaseManagerTest, RunsSqlOnTheNamedDatabase) {
    manager.OnLoad();
    manager.Connect();
    SqliteQuery query;
    // Of the seeded ids 1 and 2, only 2 is above the bound value 1, so the count is 1.
    query.Active()->Select({"count(*)"})->From("Level")->Where("id > ?");
    auto reader = manager.ExecuteQuery("levelsData", query, {1});
    query.Dispose();
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->Read());
    EXPECT_EQ(reader->GetInt32(0), 1);

    // A statement without result rows still gives a reader; null would mean that it failed.
    ASSERT_NE(manager.ExecuteString("userData", "INSERT INTO Progress VALUES (?)", {4}), nullptr);
    auto progress = manager.ExecuteString("userData", "SELECT level FROM Progress");
    ASSERT_TRUE(progress->Read());
    EXPECT_EQ(progress->GetInt32(0), 4);
    // levelsData has no such table.
    EXPECT_EQ(manager.ExecuteString("levelsData", "SELECT level FROM Progress"), nullptr);
}

TEST_F(DatabaseManagerTest, ConnectAndTearDownWalkTheDatabasesInOrder) {
    manager.OnLoad();
    slidekit::testing::LogCapture log;
    manager.Connect();
    manager.OnTearDown();
    const std::string user = "URI = file:" + WorkingFile("userData");
    const std::string levels = "URI = file:" + WorkingFile("levelsData");
    EXPECT_EQ(log->Messages(LogLevel::Info),
              (std::vector<std::string>{"Connected " + user, "Connected " + levels, "Disconnection  " + user,
                                        "Disconnection  " + levels}));
    // Teardown brings back the state before Connect, with the same exception.
    EXPECT_THROW(manager.ExecuteString("userData", "SELECT 1"), std::logic_error);
}

}  // namespace
}  // namespace slidekit::persistence
