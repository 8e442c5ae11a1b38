/*
 * Runs a SQLite-backed database class through its life: seeding a working file from a packaged
 * one, connecting, running SQL, logging failures, and surviving crashes and other processes. The
 * packaged file is made first, because the constructor does the seeding; Connect then opens the
 * working copy, and SQL goes through ExecuteString or ExecuteQuery. A log capture has to exist
 * before the call whose messages are checked, so its position in a test decides which lines are
 * compared. Tests that need an unclean exit or a second writer fork a child, which opens its own
 * connection and leaves by a signal or _exit, so that no destructor runs there.
 */
#include "persistence/SqliteDatabase.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "DataFoldersFixture.h"
#include "persistence/DataReaderUtility.h"
#include "persistence/SqliteQuery.h"
#include "support/LogCapture.h"

namespace slidekit::persistence {
namespace {

using platform::LogLevel;

using slidekit::testing::ReadFile;

// Shared helpers on top of the folder fixture, which supplies the packaged and working paths and
// the writable folder.
class SqliteDatabaseTest : public testing::DataFoldersTest {
protected:
    // An SQLite file's bytes as the working copy holds them: marked for the write-ahead log.
    static std::string InLogMode(std::string bytes) {
        // Offsets 18 and 19 of the SQLite header are the write and read format versions: 1 means
        // rollback journal, 2 means write-ahead log. A packaged header with 1, 1 therefore becomes
        // 2, 2 and no other byte changes. at() throws on input shorter than 20 bytes instead of
        // writing past its end.
        bytes.at(18) = bytes.at(19) = 2;
        return bytes;
    }
    // A connected database seeded from a packaged file holding a Level table.
    std::shared_ptr<SqliteDatabase> ConnectedLevels() {
        MakeDatabase(PackagedFile("levelsData"),
                     "CREATE TABLE Level (id INTEGER, name TEXT);"
                     "INSERT INTO Level VALUES (1, 'first'), (2, 'second')");
        // Leaving the folder out gives the same working file as passing the writable folder, which
        // is why tests can mix the two forms.
        auto database = std::make_shared<SqliteDatabase>("levelsData", std::nullopt);
        // Connect logs a line of its own, so tests start their log capture after this helper has
        // returned.
        database->Connect();
        return database;
    }
    // Gives the first column of the first row. A result without rows comes back as the text "<no
    // row>", so the caller's comparison fails with a readable value instead of reading from a
    // missing row.
    static DbValue Scalar(IDatabase& database, const std::string& sql, std::vector<DbValue> values = {}) {
        auto reader = database.ExecuteString(sql, values);
        // EXPECT, not ASSERT: the ASSERT macros return without a value and cannot be used in a
        // function that returns one. The null check below therefore still has to guard the call to
        // Read.
        EXPECT_NE(reader, nullptr) << sql;
        if (!reader || !reader->Read()) return DbValue("<no row>");
        return reader->GetValue(0);
    }
};

// Two runs over one folder. The first must log the whole copy, the second only the two existence
// checks, and a value changed in between shows which file the second run uses.
TEST_F(SqliteDatabaseTest, TheFirstRunCopiesThePackagedFileAndLaterRunsOnlyCheck) {
    MakeDatabase(PackagedFile("userData"), "CREATE TABLE Progress (level INT); INSERT INTO Progress VALUES (3)");
    const std::string bytes = ReadFile(PackagedFile("userData"));
    const std::string working = WorkingFile("userData"), source = PackagedFile("userData");
    {
        slidekit::testing::LogCapture log;
        SqliteDatabase database("userData", writable);
        // The whole list is compared, so order counts: the working file is looked for first, then
        // the packaged one, and the copy is reported only after both checks.
        EXPECT_EQ(log->Messages(LogLevel::Info),
                  (std::vector<std::string>{
                      "包含persistent=>False    " + working,
                      "包含文件=>True   " + source,
                      "<color=black> request.completePath:" + working + " streamingPath:" + source + "</color>",
                      "<color=black> request.downloadHandler:slidekit::platform::DownloadHandler </color>",
                      "<color=black> request.downloadHandler 2 :" + std::to_string(bytes.size()) + " </color>",
                      "writeAllBytes=>" + std::to_string(bytes.size()),
                  }));
        // The connection text is known before Connect has been called.
        EXPECT_EQ(database.ConnectionPath(), "URI = file:" + working);
    }
    // The copy is the packaged file already in write-ahead-log mode (its two
    // format-version bytes), so the first Connect needs no switching commit.
    EXPECT_EQ(ReadFile(working), InLogMode(bytes));
    {
        // Opened through the lower layer on purpose: SqliteDatabase's Connect has not run yet, so
        // the mode read here comes from the copied header alone.
        SqliteConnection plain(working);
        plain.Open();
        auto mode = plain.CreateCommand("PRAGMA journal_mode")->ExecuteReader();
        ASSERT_TRUE(mode->Read());
        EXPECT_EQ(mode->GetString(0), "wal");
        auto level = plain.CreateCommand("SELECT level FROM Progress")->ExecuteReader();
        ASSERT_TRUE(level->Read());
        EXPECT_EQ(level->GetValue(0), DbValue(3));
    }
    // No temporary file left; the seed's identity is recorded beside the copy.
    EXPECT_EQ(WritableFiles(), (std::vector<std::string>{"userData.db", "userData.db.seed"}));

    // The player's changes stay: the packaged file never seeds again.
    {
        SqliteDatabase database("userData", writable);
        database.Connect();
        database.ExecuteString("UPDATE Progress SET level = 9");
        database.Disconnect();
    }
    slidekit::testing::LogCapture log;
    SqliteDatabase database("userData", std::nullopt);
    // No copy lines follow the two checks, and the absence of a warning below means that the
    // recorded seed still matches the packaged file.
    EXPECT_EQ(log->Messages(LogLevel::Info),
              (std::vector<std::string>{"包含persistent=>True    " + working, "包含文件=>True   " + source}));
    EXPECT_TRUE(log->Messages(LogLevel::Warning).empty());
    database.Connect();
    // 9 is the value from the previous run; a second seeding would have brought back 3.
    EXPECT_EQ(Scalar(database, "SELECT level FROM Progress"), DbValue(9));
}

// The named seed depends on whether a source folder is set. Both cases must still give a database
// that can be opened and written.
TEST_F(SqliteDatabaseTest, WithoutAPackagedFileTheWorkingDatabaseStartsEmptyWithAWarningNamingTheSeed) {
    // A source folder's seed is its SQL; a packed game's is the packaged file.
    struct Case {
        std::string sourceFolder;
        std::string namedSeed;
    };
    const Case cases[] = {{"", PackagedFile("levelsData")},
                          {"/home/dev/mygame", "/home/dev/mygame/databases/levelsData.sql"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.namedSeed);
        // Makes each case a first run. Otherwise the second case would find the working file left
        // by the first and log no warning.
        std::filesystem::remove_all(writable);
        // This setting is shared by the whole process and is read when the database is
        // constructed, so it has to be set before that.
        platform::ApplicationInfo::Current().sourceFolder = c.sourceFolder;
        slidekit::testing::LogCapture log;
        SqliteDatabase database("levelsData", std::nullopt);
        // This line names the packaged file in both cases, even when the warning names the SQL
        // file.
        EXPECT_TRUE(log->Contains("包含文件=>False   " + PackagedFile("levelsData")));
        EXPECT_EQ(log->Messages(LogLevel::Warning),
                  std::vector<std::string>{"database 'levelsData' has no seed: '" + c.namedSeed +
                                           "' is missing; it starts as an empty database"});
        database.Connect();
        // sqlite_master lists tables, indexes, views and triggers, so a count of 0 means that the
        // schema is empty.
        EXPECT_EQ(Scalar(database, "SELECT count(*) FROM sqlite_master"), DbValue(0));
        // The table made in the last pass is what the check after the loop looks for.
        EXPECT_NE(database.ExecuteString("CREATE TABLE Level (id INT)"), nullptr);
        database.Disconnect();
    }
    // A later run takes the working file as it is and says nothing more.
    slidekit::testing::LogCapture log;
    // The writable folder is not cleared here, and the source folder of the last case is still
    // set: only the existing working file keeps the warning away.
    SqliteDatabase database("levelsData", std::nullopt);
    EXPECT_TRUE(log->Messages(LogLevel::Warning).empty());
    database.Connect();
    EXPECT_EQ(Scalar(database, "SELECT count(*) FROM sqlite_master WHERE name = 'Level'"), DbValue(1));
}

// The player's working file keeps its data whatever the game ships later; a
// seed other than the one it was made from is pointed out.
TEST_F(SqliteDatabaseTest, ASeedOtherThanTheOneTheWorkingFileCameFromIsPointedOutAndTheDataKept) {
    // One text serves every mismatch, including a seed that appeared or disappeared between the
    // runs.
    const std::string changed = "the level database was seeded from an older version of the game; --fresh-data starts over";
    // Each case is a first run with firstSeed, then two later runs with laterSeed; a null seed
    // means that no packaged file is present for that part.
    struct Case {
        const char* what;
        const char* firstSeed;   // nullptr: none shipped
        const char* laterSeed;
        bool forgetRecord;       // a working file made before seeds were recorded
        bool warned;
    };
    // The packaged file is deleted and built again even when both SQL texts are equal, so a
    // rebuilt file with the same content has to count as the same seed.
    const Case cases[] = {
        {"the same seed", "CREATE TABLE Level (id INT)", "CREATE TABLE Level (id INT)", false, false},
        {"a changed seed", "CREATE TABLE Level (id INT)", "CREATE TABLE Level (id INT, board TEXT)", false, true},
        {"a seed where there was none", nullptr, "CREATE TABLE Level (id INT)", false, true},
        {"no seed where there was one", "CREATE TABLE Level (id INT)", nullptr, false, true},
        {"no record of the first seed", "CREATE TABLE Level (id INT)", "CREATE TABLE Level (id TEXT)", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(writable);
        // Clears what the previous case left. Without this, the case with no first seed would
        // start from the changed seed of the case before it.
        std::filesystem::remove(PackagedFile("levelsData"));
        if (c.firstSeed) MakeDatabase(PackagedFile("levelsData"), c.firstSeed);
        {
            SqliteDatabase database("levelsData", std::nullopt);
            database.Connect();
            // Mine is in none of the seeds, so finding 42 in it later proves that the working file
            // was neither replaced nor seeded again.
            database.ExecuteString("CREATE TABLE Mine (best INT); INSERT INTO Mine VALUES (42)");
            database.Disconnect();
        }
        // The record sits beside the working file under the same name plus ".seed". Removing it
        // leaves the data in place but nothing to compare the packaged file with.
        if (c.forgetRecord) std::filesystem::remove(WorkingFile("levelsData") + ".seed");
        std::filesystem::remove(PackagedFile("levelsData"));
        if (c.laterSeed) MakeDatabase(PackagedFile("levelsData"), c.laterSeed);

        // Two runs show whether a run changes the record. A changed seed warns both times, so
        // warning must not overwrite the record. With no record, the first run stores the current
        // seed and the second matches it, so both stay silent.
        for (int run = 0; run < 2; ++run) {
            slidekit::testing::LogCapture log;
            SqliteDatabase database("levelsData", std::nullopt);
            // Told once each run until the player starts over; a record made late
            // takes the seed of that run.
            EXPECT_EQ(log->Messages(LogLevel::Warning),
                      c.warned ? std::vector<std::string>{changed} : std::vector<std::string>{});
            database.Connect();
            EXPECT_EQ(Scalar(database, "SELECT best FROM Mine"), DbValue(42));
            database.Disconnect();
        }
    }
}

TEST_F(SqliteDatabaseTest, AnInterruptedCopyLeavesNoWorkingFileAndTheNextRunSeedsAgain) {
    // The blob alone is 200000 bytes, about twelve times the 16384-byte limit set below, so the
    // copy is sure to cross it. The file has to be built before the limit applies.
    MakeDatabase(PackagedFile("levelsData"), "CREATE TABLE Big (data BLOB); INSERT INTO Big VALUES (?)",
                 {Blob(200000, 0x5A)});
    // The disk "fills up" part way through the copy: writes beyond 16 KiB fail.
    auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails with an error code instead of ending the
    // test process.
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    // Starting from the current values keeps the hard limit as it was. A lowered hard limit could
    // not be raised again by an ordinary process, and the restore below would fail.
    rlimit limited = previous;
    limited.rlim_cur = 16384;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept in a flag and checked after the limit is restored, because the limit
    // holds for every file the process writes, possibly the test report too.
    bool threw = false;
    try {
        SqliteDatabase database("levelsData", std::nullopt);
    } catch (const std::system_error&) {
        threw = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(threw);
    // An empty folder means no partial copy, no temporary file and no seed record. A leftover
    // working file would be taken as the player's own and never seeded.
    EXPECT_TRUE(WritableFiles().empty());

    SqliteDatabase database("levelsData", std::nullopt);
    // The whole file is compared before Connect, so a short or damaged copy shows here and not as
    // a later SQL error.
    EXPECT_EQ(ReadFile(WorkingFile("levelsData")), InLogMode(ReadFile(PackagedFile("levelsData"))));
    database.Connect();
    EXPECT_EQ(Scalar(database, "SELECT length(data) FROM Big"), DbValue(200000));
}

// A -wal file left beside a fresh copy could be replayed into it by SQLite, mixing old pages into
// the new database. Seeding has to keep that from happening.
TEST_F(SqliteDatabaseTest, ASeedCopyIgnoresTheLogOfADeletedWorkingFile) {
    MakeDatabase(PackagedFile("userData"), "CREATE TABLE Progress (level INT); INSERT INTO Progress VALUES (3)");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Commits that stay in the write-ahead log: the process ends without closing.
        SqliteDatabase inChild("userData", std::nullopt);
        inChild.Connect();
        // Both statements commit on their own, so the child leaves finished transactions in the
        // log and not merely an open one.
        inChild.ExecuteString("CREATE TABLE Old (x); INSERT INTO Old VALUES (1)");
        ::_exit(0);
    }
    // The child must be gone before its files are examined and deleted.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // A precondition: without a leftover log the rest of the test would prove nothing.
    ASSERT_TRUE(std::filesystem::exists(WorkingFile("userData") + "-wal"));
    std::filesystem::remove(WorkingFile("userData"));  // the player deletes the damaged file, not the log

    SqliteDatabase database("userData", std::nullopt);
    database.Connect();
    // Had the old log been applied, Old would be listed beside Progress.
    EXPECT_EQ(Scalar(database, "SELECT group_concat(name) FROM sqlite_master WHERE type = 'table'"),
              DbValue("Progress"));
    EXPECT_EQ(Scalar(database, "SELECT level FROM Progress"), DbValue(3));
    // Checks the structure too, since stray log pages could damage the file without adding a
    // visible table.
    EXPECT_EQ(Scalar(database, "PRAGMA integrity_check"), DbValue("ok"));
}

TEST_F(SqliteDatabaseTest, ConnectAndDisconnectLogTheConnectionText) {
    auto database = ConnectedLevels();
    slidekit::testing::LogCapture log;
    const std::string text = "URI = file:" + WorkingFile("levelsData");
    database->Disconnect();
    // The second call has nothing to close, yet logs the same line as the first and does not fail.
    database->Disconnect();  // not connected: only logs
    database->Connect();     // a new connection after a disconnect
    EXPECT_EQ(log->Messages(LogLevel::Info),
              (std::vector<std::string>{"Disconnection  " + text, "Disconnection  " + text, "Connected " + text}));
    // Reads through the new connection, so the logged "Connected" stands for one that works.
    EXPECT_EQ(Scalar(*database, "SELECT count(*) FROM Level"), DbValue(2));
}

TEST_F(SqliteDatabaseTest, AConnectionThatCannotOpenIsLoggedNotThrown) {
    auto database = ConnectedLevels();
    database->Disconnect();
    // SQLite can create a missing file but not a missing folder, so the whole folder has to go for
    // the open to fail.
    std::filesystem::remove_all(writable);  // the working file's folder is gone
    slidekit::testing::LogCapture log;
    EXPECT_NO_THROW(database->Connect());
    // The failure is logged at Info level, not Error, and is the single line Connect leaves.
    auto lines = log->Messages(LogLevel::Info);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("unable to open"), std::string::npos) << lines[0];
    // The failed connection is kept; running SQL on it is a logged error.
    EXPECT_EQ(database->ExecuteString("SELECT 1"), nullptr);
    // SQL on a failed connection gives null and a logged error, whereas SQL before any Connect
    // throws, as a later test shows.
    EXPECT_TRUE(log->Messages(LogLevel::Error).at(0).starts_with("ExecuteQueryError:SELECT 1:"));
}

// Three failures in a fixed order: bad SQL text, a built query on a missing table, and a query
// that was never activated. The log indexes below follow that order.
TEST_F(SqliteDatabaseTest, SqlErrorsAreLoggedAndGiveNullWithoutThrowing) {
    auto database = ConnectedLevels();
    slidekit::testing::LogCapture log;
    EXPECT_EQ(database->ExecuteString("SELECT * FROM Nowhere"), nullptr);
    SqliteQuery query;
    query.Active()->Select({"*"})->From("Nowhere");
    EXPECT_EQ(database->ExecuteQuery(query), nullptr);
    SqliteQuery inactive;
    EXPECT_EQ(database->ExecuteQuery(inactive), nullptr);
    query.Dispose();

    auto errors = log->Messages(LogLevel::Error);
    // One error line for each failed call. ASSERT is needed because the three entries are indexed
    // next.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_TRUE(errors[0].starts_with("ExecuteQueryError:SELECT * FROM Nowhere:")) << errors[0];
    EXPECT_NE(errors[0].find("no such table: Nowhere"), std::string::npos);
    EXPECT_TRUE(errors[1].starts_with("ExecuteQueryError:")) << errors[1];
    EXPECT_NE(errors[1].find("no such table: Nowhere"), std::string::npos);
    // ExecuteString puts the SQL text straight after the prefix; ExecuteQuery does not, so its
    // errors cannot be searched for by "SELECT".
    EXPECT_FALSE(errors[1].starts_with("ExecuteQueryError:SELECT"));
    EXPECT_TRUE(errors[2].starts_with("ExecuteQueryError:")) << errors[2];
    EXPECT_TRUE(log->Contains("当前Query没有被激活！！！请先使用Active激活"));
    // The database is still usable.
    EXPECT_EQ(Scalar(*database, "SELECT count(*) FROM Level"), DbValue(2));
}

// Using a database before Connect is a caller's mistake and throws logic_error, unlike an SQL
// failure, which is logged and gives null.
TEST_F(SqliteDatabaseTest, RunningSqlWhileNotConnectedThrows) {
    MakeDatabase(PackagedFile("userData"), "CREATE TABLE T (a)");
    SqliteDatabase database("userData", std::nullopt);
    SqliteQuery query;
    // The query is active, so the exception has to come from the missing connection and not from
    // the query's own state.
    query.Active()->Select({"*"})->From("T");
    EXPECT_THROW(database.ExecuteString("SELECT * FROM T"), std::logic_error);
    EXPECT_THROW(database.ExecuteQuery(query), std::logic_error);
    query.Dispose();
}

TEST_F(SqliteDatabaseTest, BuiltQueriesAndBoundValuesWorkTogether) {
    auto database = ConnectedLevels();
    // Holds both kinds of quote, a statement end, a comment mark and characters outside ASCII, so
    // pasting it into SQL without quoting would break the statement.
    const std::string name = "it's \"quoted\"; DROP TABLE Level; -- 关卡三 🧩";
    SqliteQuery insert;
    // The builder writes the question marks into the SQL as they are; the values travel separately
    // and are bound in order, 3 to id and the name to name.
    insert.Active()->InsertInto("Level")->Values({"?", "?"});
    ASSERT_NE(database->ExecuteQuery(insert, {3, name}), nullptr);
    insert.Dispose();
    EXPECT_EQ(Scalar(*database, "SELECT name FROM Level WHERE id = ?", {3}), DbValue(name));
    // A quoted literal reads back the same.
    EXPECT_EQ(Scalar(*database, "SELECT " + SqliteQuery::Quote(DbValue(name))), DbValue(name));
    // Two seeded rows and one inserted: the DROP TABLE inside the name did not run.
    EXPECT_EQ(Scalar(*database, "SELECT count(*) FROM Level"), DbValue(3));
}

TEST_F(SqliteDatabaseTest, StatementsWithoutRowsGiveAnEmptyReader) {
    auto database = ConnectedLevels();
    // The order matters, since each statement needs the table that the first one creates and the
    // last one drops.
    for (const char* sql : {"CREATE TABLE Star (level INT)", "INSERT INTO Star VALUES (1)", "UPDATE Star SET level = 2",
                            "DELETE FROM Star", "DROP TABLE Star"}) {
        auto reader = database->ExecuteString(sql);
        // A reader that is present but empty means success; null is kept for failure.
        ASSERT_NE(reader, nullptr) << sql;
        EXPECT_FALSE(reader->Read()) << sql;
    }
}

TEST_F(SqliteDatabaseTest, DisconnectClosesTheLastReader) {
    auto database = ConnectedLevels();
    auto reader = database->ExecuteString("SELECT * FROM Level");
    // One of the two rows is still unread, so the reader is in the middle of its statement when
    // the connection goes away.
    ASSERT_TRUE(reader->Read());
    database->Disconnect();
    EXPECT_TRUE(reader->IsClosed());
}

TEST_F(SqliteDatabaseTest, ClearTablesDropsEveryTableItCan) {
    auto database = ConnectedLevels();
    // The space forces ClearTables to quote the name, and AUTOINCREMENT makes SQLite add its own
    // sqlite_sequence table.
    database->ExecuteString("CREATE TABLE \"my table\" (a); CREATE TABLE Counter (id INTEGER PRIMARY KEY AUTOINCREMENT)");
    slidekit::testing::LogCapture log;
    database->ClearTables();
    // SQLite's own sqlite_sequence cannot be dropped: that one failure is logged and the walk goes on.
    auto errors = log->Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("ExecuteQueryError:DROP TABLE sqlite_sequence:")) << errors[0];
    auto left = DataReaderUtility::ReaderToDictionarys(
        database->ExecuteString("SELECT name FROM sqlite_master WHERE type = 'table'"));
    ASSERT_TRUE(left.has_value());
    // One row is left: Level, "my table" and Counter are gone, whatever their order relative to
    // the failing table.
    ASSERT_EQ(left->Count(), 1u);
    EXPECT_EQ(left->At(0).At("name"), DbValue("sqlite_sequence"));
}

TEST_F(SqliteDatabaseTest, ClearTablesOnADatabaseWithoutTablesDoesNothing) {
    MakeDatabase(PackagedFile("userData"), "");
    SqliteDatabase database("userData", std::nullopt);
    database.Connect();
    slidekit::testing::LogCapture log;
    // An empty list of tables is a normal outcome and must not be logged as an error.
    database.ClearTables();
    EXPECT_TRUE(log->Messages(LogLevel::Error).empty());
    EXPECT_EQ(Scalar(database, "SELECT count(*) FROM sqlite_master"), DbValue(0));
}

TEST_F(SqliteDatabaseTest, ACrashLosesNoCommittedRowAndDamagesNothing) {
    auto database = ConnectedLevels();
    EXPECT_EQ(Scalar(*database, "PRAGMA journal_mode"), DbValue("wal"));
    // A SQLite connection must not be carried across a fork, so the parent closes its own first
    // and opens it again afterwards.
    database->Disconnect();

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SqliteDatabase inChild("levelsData", std::nullopt);
        inChild.Connect();
        inChild.ExecuteString("INSERT INTO Level VALUES (3, 'committed')");
        // BEGIN without COMMIT leaves row 4 in an open transaction, while row 3 above was
        // committed as a statement of its own.
        inChild.ExecuteString("BEGIN; INSERT INTO Level VALUES (4, 'never committed')");
        ::raise(SIGKILL);  // no disconnect, no clean exit
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Confirms that the kill ended the child and not the _exit after it.
    ASSERT_TRUE(WIFSIGNALED(status));

    database->Connect();
    EXPECT_EQ(Scalar(*database, "PRAGMA integrity_check"), DbValue("ok"));
    // Rows 1 and 2 come from the seed and 3 from the child's commit; 4 is dropped. The inner ORDER
    // BY feeds group_concat in id order so that the text can be compared.
    EXPECT_EQ(Scalar(*database, "SELECT group_concat(id) FROM (SELECT id FROM Level ORDER BY id)"), DbValue("1,2,3"));
}

TEST_F(SqliteDatabaseTest, AWriteWaitsForAnotherProcessHoldingTheDatabase) {
    auto database = ConnectedLevels();
    // The pipe lets the child tell the parent that it holds the write lock; ready[0] is the
    // reading end, ready[1] the writing end.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SqliteDatabase inChild("levelsData", std::nullopt);
        inChild.Connect();
        // BEGIN IMMEDIATE takes the write lock at once and not at the first write. The byte is
        // sent only after this, so the parent cannot get in first.
        inChild.ExecuteString("BEGIN IMMEDIATE; INSERT INTO Level VALUES (3, 'from the other process')");
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        ::usleep(300000);  // the parent's write now has to wait
        inChild.ExecuteString("COMMIT");
        inChild.Disconnect();
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the child has the lock; without this the parent's insert could finish before
    // there was anything to wait for.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    slidekit::testing::LogCapture log;
    // Meets a lock held for about 300 ms more. It has to wait and then succeed, where a connection
    // that does not wait would fail with a busy error and give null.
    EXPECT_NE(database->ExecuteString("INSERT INTO Level VALUES (4, 'mine')"), nullptr);
    EXPECT_TRUE(log->Messages(LogLevel::Error).empty());
    // Seen before the other process is waited for: the write went in only after its
    // commit, so its row is there. A write that had not waited would miss row 3.
    EXPECT_EQ(Scalar(*database, "SELECT group_concat(id) FROM (SELECT id FROM Level ORDER BY id)"), DbValue("1,2,3,4"));
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(SqliteDatabaseName, ANameThatIsNotAPlainFileNameIsRefused) {
    // The name becomes part of a file path, as in userData.db, so a separator or a dot name could
    // lead out of the data folder. The backslash is refused too, although POSIX allows it in file
    // names.
    for (const char* name : {"", ".", "..", "../userData", "a/b", "a\\b"})
        EXPECT_THROW(SqliteDatabase(name, std::nullopt), std::invalid_argument) << name;
}

}  // namespace
}  // namespace slidekit::persistence
