/*
 * Checks the thin layer over the SQLite C library directly on a real file. A connection makes a
 * command from SQL text and values, ExecuteReader runs it up to the first statement that returns
 * rows, Read steps through those rows, and NextResult moves to the next such statement. Getters
 * work on the current row and need a successful Read first. Failures at this level are thrown as
 * SqliteError.
 */
#include "persistence/Sqlite.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/TempDir.h"

namespace slidekit::persistence {
namespace {

// Gives each test a new database file with an open connection.
class SqliteLayer : public ::testing::Test {
protected:
    // Constructing the connection does not touch the disk; the file is created by Open.
    SqliteLayer() : connection((dir / "test.db").string()) { connection.Open(); }

    // The command is a temporary that the caller never holds, so the returned reader has to stay
    // usable after it.
    std::shared_ptr<SqliteStatementReader> Run(const std::string& sql, std::vector<DbValue> values = {}) {
        return connection.CreateCommand(sql, std::move(values))->ExecuteReader();
    }
    // The single value of a one-row, one-column query.
    DbValue Scalar(const std::string& sql, std::vector<DbValue> values = {}) {
        // Only the first row is looked at. With no row the expectation fails and GetValue then
        // throws, since getters need a current row.
        auto reader = Run(sql, std::move(values));
        EXPECT_TRUE(reader->Read()) << sql;
        return reader->GetValue(0);
    }

    // Must stay declared before the connection: the path is built from it, and members are
    // destroyed in reverse order, so the file is closed before its folder is removed.
    testing::TempDir dir;
    SqliteConnection connection;
};

TEST_F(SqliteLayer, RowsCarryNamesDeclaredTypesAndTypedValuesWithNullKeptApart) {
    // The note column has no declared type, which is the case behind the empty type name below.
    Run("CREATE TABLE T (id INTEGER PRIMARY KEY, name TEXT NOT NULL, score FLOAT, data BLOB, note)");
    // The second row holds an empty text and an empty blob, the two values most easily mistaken
    // for NULL.
    Run("INSERT INTO T VALUES (1, 'a', 1.5, X'0102', NULL), (2, '', 0, X'', 'n')");
    auto reader = Run("SELECT id, name, score, data, note, id * 2 AS twice FROM T ORDER BY id");
    ASSERT_EQ(reader->FieldCount(), 6);
    EXPECT_EQ(reader->GetName(5), "twice");
    EXPECT_EQ(reader->GetDataTypeName(0), "INTEGER");
    EXPECT_EQ(reader->GetDataTypeName(2), "FLOAT");
    EXPECT_EQ(reader->GetDataTypeName(4), "");
    EXPECT_EQ(reader->GetOrdinal("score"), 2);
    // Column names are matched without regard to case; an unknown name throws instead of giving
    // -1.
    EXPECT_EQ(reader->GetOrdinal("SCORE"), 2);
    EXPECT_THROW(reader->GetOrdinal("missing"), SqliteError);

    ASSERT_TRUE(reader->Read());
    EXPECT_EQ(reader->GetValue(0), DbValue(1));
    EXPECT_EQ(reader->GetValue("name"), DbValue("a"));
    EXPECT_EQ(reader->GetValue(2), DbValue(1.5));
    EXPECT_EQ(reader->GetValue(3), DbValue(Blob{1, 2}));
    EXPECT_TRUE(reader->IsDBNull(4));
    EXPECT_EQ(reader->GetFieldType(4), ValueKind::Blob);  // NULL: the declared type (none) decides
    // Computed as 1 * 2: an expression has a value and a name but no table column behind it.
    EXPECT_EQ(reader->GetValue(5), DbValue(2));

    ASSERT_TRUE(reader->Read());
    EXPECT_EQ(reader->GetValue(1), DbValue(""));  // empty text is not NULL
    EXPECT_FALSE(reader->IsDBNull(1));
    EXPECT_EQ(reader->GetValue(3).Kind(), ValueKind::Blob);  // nor is an empty blob
    EXPECT_EQ(reader->GetValue(4), DbValue("n"));
    EXPECT_FALSE(reader->Read());
    // Repeated on purpose: sqlite3_step called again after the end would start the query over, so
    // the reader has to remember that it has finished.
    EXPECT_FALSE(reader->Read());
}

TEST_F(SqliteLayer, BoundValuesAreStoredAsValuesNotAsSql) {
    Run("CREATE TABLE Player (name TEXT, data BLOB)");
    // Each text would change or break the statement, or lose characters, if it were pasted in or
    // converted wrongly. The empty one must be stored as text, not as NULL.
    const std::vector<std::string> texts = {
        "Robert'); DROP TABLE Player; --", "O'Brien \"the\" ?", "玩家一号 ✓ émile", "😀 surrogate pair", ""};
    for (const auto& text : texts) Run("INSERT INTO Player (name) VALUES (?)", {text});
    EXPECT_EQ(Scalar("SELECT count(*) FROM Player"), DbValue(5));
    for (const auto& text : texts)
        EXPECT_EQ(Scalar("SELECT count(*) FROM Player WHERE name = ?", {text}), DbValue(1)) << text;
    // A default DbValue binds NULL. The blob begins and ends with a zero byte, so it has to be
    // bound by its length and not up to the first zero.
    Run("INSERT INTO Player VALUES (?, ?)", {DbValue(), Blob{0, 1, 0}});
    EXPECT_EQ(Scalar("SELECT data FROM Player WHERE name IS NULL"), DbValue(Blob{0, 1, 0}));
}

TEST_F(SqliteLayer, PlaceholdersAreFilledInOrderAcrossStatements) {
    // The three values are shared out over the whole text: CREATE takes none, the first INSERT
    // takes 1 and 2.5, and the second takes "three" for its one placeholder.
    Run("CREATE TABLE T (a, b); INSERT INTO T VALUES (?, ?); INSERT INTO T VALUES (?, 'x')", {1, 2.5, "three"});
    // rowid order is insertion order here, so the rows can be checked one by one.
    auto reader = Run("SELECT a, b FROM T ORDER BY rowid");
    ASSERT_TRUE(reader->Read());
    EXPECT_EQ(reader->GetValue(0), DbValue(1));
    EXPECT_EQ(reader->GetValue(1), DbValue(2.5));
    ASSERT_TRUE(reader->Read());
    EXPECT_EQ(reader->GetValue(0), DbValue("three"));
}

TEST_F(SqliteLayer, AWrongNumberOfValuesIsAnErrorAndRunsNothing) {
    Run("CREATE TABLE T (a)");
    EXPECT_THROW(Run("INSERT INTO T VALUES (?)", {}), SqliteError);
    // The first value alone would fit the statement, so a check made after running it would
    // already have stored a row.
    EXPECT_THROW(Run("INSERT INTO T VALUES (?)", {1, 2}), SqliteError);
    // The comments after the last statement are not a statement, and they must not hide that one
    // value is left over.
    EXPECT_THROW(Run("INSERT INTO T VALUES (?); -- one value\n/* and a note */", {1, 2}), SqliteError);
    // Still zero after three refused inserts: the count is checked before anything runs.
    EXPECT_EQ(Scalar("SELECT count(*) FROM T"), DbValue(0));
}

TEST_F(SqliteLayer, FailuresThrowWithTheEnginesReason) {
    try {
        Run("SELECT * FROM Nowhere");
        // Reached only when nothing was thrown, since without it a missing exception would pass
        // unnoticed.
        FAIL() << "no error";
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.Code(), SQLITE_ERROR);
        EXPECT_NE(std::string(e.what()).find("no such table: Nowhere"), std::string::npos) << e.what();
    }
    // A syntax error is reported like a missing table. The text after it is built with an explicit
    // length, 9 characters, the NUL and 12 more making 22, because a plain C string would end at
    // the NUL.
    EXPECT_THROW(Run("SELEC 1"), SqliteError);
    // A NUL would make SQLite ignore the rest of the text.
    EXPECT_THROW(Run(std::string("SELECT 1;\0DROP TABLE x", 22)), SqliteError);
}

TEST_F(SqliteLayer, StatementsWithoutRowsRunAtOnceAndCountTheirChanges) {
    auto create = Run("CREATE TABLE T (a); INSERT INTO T VALUES (1), (2), (3)");
    EXPECT_FALSE(create->Read());
    EXPECT_EQ(create->FieldCount(), 0);
    // The count covers the whole text: nothing for CREATE and 3 for INSERT.
    EXPECT_EQ(create->RecordsAffected(), 3);
    // Run in this order: a statement that changes no rows must not report the previous one's.
    struct Case {
        const char* sql;
        // Rows changed by all statements in the text together, or -1 when it is a plain query.
        int expected;
    } cases[] = {
        {"UPDATE T SET a = a + 1 WHERE a > 1", 2},
        {"CREATE TABLE U (b)", 0},
        {"DELETE FROM T WHERE a > 99", 0},
        {"INSERT INTO T VALUES (9); DROP TABLE U", 1},
        {"CREATE INDEX Ta ON T (a)", 0},
        {"SELECT * FROM T", -1},
    };
    // The UPDATE hits 2 and 3 out of 1, 2, 3, which gives 2. sqlite3_changes would still say 2
    // after the CREATE TABLE that follows, so the reader cannot simply pass that number on. In the
    // fourth case the INSERT's 1 has to survive the DROP after it.
    for (const auto& c : cases) EXPECT_EQ(Run(c.sql)->RecordsAffected(), c.expected) << c.sql;
}

TEST_F(SqliteLayer, NextResultMovesToTheNextRowReturningStatement) {
    Run("CREATE TABLE T (a)");
    // The INSERT between the two queries gives no result of its own, but it has to run before the
    // second SELECT, which reads its row.
    auto reader = Run("SELECT 1 AS x; INSERT INTO T VALUES (5); SELECT a FROM T");
    ASSERT_TRUE(reader->Read());
    EXPECT_EQ(reader->GetName(0), "x");
    // Moves on although the first result was never read to its end. The column names change with
    // it.
    ASSERT_TRUE(reader->NextResult());
    EXPECT_EQ(reader->GetName(0), "a");
    ASSERT_TRUE(reader->Read());
    EXPECT_EQ(reader->GetValue(0), DbValue(5));
    EXPECT_FALSE(reader->NextResult());
}

TEST_F(SqliteLayer, ACancelledReaderHasNoFurtherRows) {
    // This query never ends, so the test can finish only if rows are fetched one at a time;
    // collecting them up front would hang in ExecuteReader.
    auto command = connection.CreateCommand("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                            "SELECT i FROM n");
    auto reader = command->ExecuteReader();
    ASSERT_TRUE(reader->Read());
    ASSERT_TRUE(reader->Read());
    command->Cancel();
    // After a cancel, Read gives false as at a normal end, and the reader stays open. On a closed
    // reader it would throw.
    EXPECT_FALSE(reader->Read());
    EXPECT_FALSE(reader->IsClosed());
    command->Cancel();  // not running: nothing happens
    // The connection is free for other work.
    EXPECT_EQ(Scalar("SELECT 7"), DbValue(7));
}

TEST_F(SqliteLayer, ClosingTheConnectionClosesItsReaders) {
    // Two rows, one of them still unread, so the connection is closed while a statement is under
    // way.
    auto reader = Run("SELECT 1 UNION ALL SELECT 2");
    ASSERT_TRUE(reader->Read());
    connection.Close();
    EXPECT_TRUE(reader->IsClosed());
    EXPECT_THROW(reader->Read(), SqliteError);
    EXPECT_THROW(reader->GetValue(0), SqliteError);
    EXPECT_THROW(Run("SELECT 1"), SqliteError);
    // The same connection object can be opened again, and new commands work on it while the old
    // reader stays closed.
    connection.Open();
    EXPECT_TRUE(reader->IsClosed());  // a reader never moves to a new connection
    EXPECT_EQ(Scalar("SELECT 3"), DbValue(3));
}

TEST_F(SqliteLayer, GettersNeedARowAndAColumnInRange) {
    auto reader = Run("SELECT 1");
    EXPECT_THROW(reader->GetValue(0), SqliteError);  // before the first Read
    ASSERT_TRUE(reader->Read());
    // With one column, only index 0 is valid; both 1 and -1 are refused.
    EXPECT_THROW(reader->GetValue(1), SqliteError);
    EXPECT_THROW(reader->GetValue(-1), SqliteError);
    reader->Close();
    EXPECT_TRUE(reader->IsClosed());
    // Reading a closed reader is an error, while reading past the last row only gives false.
    EXPECT_THROW(reader->Read(), SqliteError);
}

// Whole rows at once: as many columns as there is room for, or as the row has.
TEST_F(SqliteLayer, RowGettersFillWhatFitsAndNeedARow) {
    auto reader = Run("SELECT 7, 'x', NULL");
    // Two slots for three columns, and five below: the getters return the smaller of the two
    // numbers, here 2 and 3.
    std::vector<DbValue> values(2);
    std::vector<ValueView> views(5);
    EXPECT_THROW(reader->GetValues(values), SqliteError);  // before the first Read
    EXPECT_THROW(reader->GetValueViews(views), SqliteError);
    ASSERT_TRUE(reader->Read());
    EXPECT_EQ(reader->GetValues(values), 2);
    EXPECT_EQ(values, (std::vector<DbValue>{DbValue(7), DbValue("x")}));
    // ASSERT, because the first three views are read next and would otherwise hold nothing from
    // this row.
    ASSERT_EQ(reader->GetValueViews(views), 3);
    EXPECT_EQ(views[0].kind, ValueKind::Integer);
    EXPECT_EQ(views[0].integer, 7);
    EXPECT_EQ(views[1].kind, ValueKind::Text);
    EXPECT_EQ(views[1].bytes, "x");
    EXPECT_EQ(views[2].kind, ValueKind::Null);
    EXPECT_FALSE(reader->Read());
    EXPECT_THROW(reader->GetValueViews(views), SqliteError);  // past the last row
}

TEST_F(SqliteLayer, TypedGettersConvertOrRefuse) {
    // The checks below go by column index: 3 is 300, 4 is 70000, 5 is 4e9, 7 is 2.5, 8 is '12', 9
    // is 'x', 10 is NULL, 11 to 13 are dates, 14 is the GUID, and 15 and 16 are for GetChar.
    auto reader = Run(
        "SELECT 1, 0, 'true', 300, 70000, 4e9, 2.0, 2.5, '12', 'x', NULL, '2024-02-29 13:45:30.5', 0, 2440588.0, "
        "'01234567-89ab-cdef-0123-456789abcdef', 'Ωmega', 97");
    ASSERT_TRUE(reader->Read());
    EXPECT_TRUE(reader->GetBoolean(0));
    EXPECT_FALSE(reader->GetBoolean(1));
    EXPECT_TRUE(reader->GetBoolean(2));
    // 300 is above 255 but fits 16 bits. In the same way 70000 needs 32 bits and 4e9 needs 64, and
    // each narrower getter throws instead of cutting the value.
    EXPECT_THROW(reader->GetByte(3), SqliteError);
    EXPECT_EQ(reader->GetInt16(3), 300);
    EXPECT_THROW(reader->GetInt16(4), SqliteError);
    EXPECT_EQ(reader->GetInt32(4), 70000);
    EXPECT_THROW(reader->GetInt32(5), SqliteError);
    // A real number is accepted as an integer when it has no fraction and fits.
    EXPECT_EQ(reader->GetInt64(5), 4000000000LL);
    EXPECT_EQ(reader->GetInt32(6), 2);
    EXPECT_THROW(reader->GetInt32(7), SqliteError);  // a fraction is not dropped silently
    EXPECT_DOUBLE_EQ(reader->GetDouble(7), 2.5);
    EXPECT_FLOAT_EQ(reader->GetFloat(7), 2.5f);
    EXPECT_EQ(reader->GetInt32(8), 12);
    EXPECT_DOUBLE_EQ(reader->GetDouble(8), 12.0);
    EXPECT_THROW(reader->GetInt32(9), SqliteError);
    EXPECT_THROW(reader->GetBoolean(9), SqliteError);
    EXPECT_EQ(reader->GetString(9), "x");
    // Numbers can be read as text, but NULL is refused by the text and number getters alike;
    // callers test IsDBNull first.
    EXPECT_EQ(reader->GetString(3), "300");
    EXPECT_THROW(reader->GetString(10), SqliteError);
    EXPECT_THROW(reader->GetInt32(10), SqliteError);
    EXPECT_EQ(static_cast<double>(reader->GetDecimal(8)), 12.0);

    using namespace std::chrono;
    auto expected = sys_days(year(2024) / February / 29) + hours(13) + minutes(45) + seconds(30) + milliseconds(500);
    EXPECT_EQ(reader->GetDateTime(11), DateTime(expected));
    // The storage type decides the meaning: an integer is seconds since 1970, a real is a Julian
    // day. Julian days begin at noon, so 2440588.0 is 12:00 on 1 January 1970.
    EXPECT_EQ(reader->GetDateTime(12), DateTime(sys_days(year(1970) / January / 1)));
    EXPECT_EQ(reader->GetDateTime(13), DateTime(sys_days(year(1970) / January / 1) + hours(12)));
    EXPECT_THROW(reader->GetDateTime(9), SqliteError);
    // Values no date can be made of are refused, not wrapped around.
    auto dates = Run("SELECT 9223372036854775807, -9223372036854775807 - 1, 1e300, '2024-01-01 10:00:nan', "
                     "'2024-01-01 10:00:61'");
    // A second reader on the same connection; the first keeps its row and is used again below.
    ASSERT_TRUE(dates->Read());
    // In order: the largest and smallest 64-bit integers, a real far outside any calendar, seconds
    // that are not a number, and second 61.
    for (int i = 0; i < dates->FieldCount(); ++i) EXPECT_THROW(dates->GetDateTime(i), SqliteError) << i;

    EXPECT_EQ(reader->GetGuid(14).ToString(), "01234567-89ab-cdef-0123-456789abcdef");
    EXPECT_THROW(reader->GetGuid(9), SqliteError);
    // Text gives its first UTF-16 unit, while an integer is taken as a character code, so 97 is
    // 'a'.
    EXPECT_EQ(reader->GetChar(15), u'Ω');
    EXPECT_EQ(reader->GetChar(16), u'a');
}

TEST_F(SqliteLayer, GetBytesAndGetCharsCopyPiecesOrReportTheLength) {
    auto reader = Run("SELECT X'0102030405', 'a😀b'");
    ASSERT_TRUE(reader->Read());
    // An empty destination asks for the full length and copies nothing.
    EXPECT_EQ(reader->GetBytes(0, 0, {}, 0, 0), 5);
    std::uint8_t bytes[4] = {};
    // From offset 3 two of the five bytes remain, and from index 1 the buffer has room for three,
    // so 2 are copied although 10 were asked for. They land at indexes 1 and 2.
    EXPECT_EQ(reader->GetBytes(0, 3, bytes, 1, 10), 2);
    EXPECT_EQ(bytes[1], 4);
    EXPECT_EQ(bytes[2], 5);
    // An offset past the end copies nothing and is not an error.
    EXPECT_EQ(reader->GetBytes(0, 9, bytes, 0, 4), 0);
    // Characters count UTF-16 units: the emoji is two.
    EXPECT_EQ(reader->GetChars(1, 0, {}, 0, 0), 4);
    char16_t units[4] = {};
    // Unit 0 is 'a', so units 1 and 2 are the two surrogates of the emoji. A piece may begin or
    // end between them, as offsets count units and not characters.
    EXPECT_EQ(reader->GetChars(1, 1, units, 0, 2), 2);
    EXPECT_EQ(units[0], 0xD83D);
    EXPECT_EQ(units[1], 0xDE00);
    EXPECT_THROW(reader->GetChars(0, 0, units, 0, 1), SqliteError);

    // Stored bytes that are not UTF-8 count as replacement characters, never as what they seem to spell.
    auto odd = Run("SELECT CAST(X'C0AF41' AS TEXT), CAST(X'EDA080' AS TEXT)");
    ASSERT_TRUE(odd->Read());
    // C0 and AF are each invalid and become one replacement character apiece, then 41 is 'A',
    // which makes three. Read loosely, C0 AF would have spelled a slash.
    EXPECT_EQ(odd->GetChars(0, 0, {}, 0, 0), 3);
    EXPECT_EQ(odd->GetChar(0), u'\uFFFD');
    EXPECT_EQ(odd->GetChar(1), u'\uFFFD');
}

TEST_F(SqliteLayer, TheSchemaTableDescribesTableColumnsAndExpressions) {
    Run("CREATE TABLE Level (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, star INT)");
    // No Read is needed, because the description comes from the prepared statement. It is kept
    // after the temporary reader is gone.
    auto schema = Run("SELECT id, name, star, 1 + 1 AS two FROM Level")->GetSchemaTable();
    ASSERT_EQ(schema.size(), 4u);
    EXPECT_EQ(schema[0].baseTableName, "Level");
    EXPECT_TRUE(schema[0].isKey);
    EXPECT_TRUE(schema[0].isAutoIncrement);
    // NOT NULL in the table definition is what makes this false; star has no such constraint and
    // allows NULL.
    EXPECT_FALSE(schema[1].allowDBNull);
    EXPECT_EQ(schema[2].dataTypeName, "INT");
    EXPECT_TRUE(schema[2].allowDBNull);
    EXPECT_EQ(schema[3].columnName, "two");
    EXPECT_EQ(schema[3].columnOrdinal, 3);
    // An expression belongs to no table, so its base table name stays empty while its alias and
    // position are still filled in.
    EXPECT_EQ(schema[3].baseTableName, "");
}

TEST(SqliteConnection, ARelativePathThatLooksLikeAUriIsStillAFile) {
    testing::TempDir dir;
    auto previous = std::filesystem::current_path();
    // The working folder belongs to the whole process, so the old one is saved first and put back
    // before the temporary folder is removed.
    std::filesystem::current_path(dir.Path());
    {
        // Read as a URI, this would open a file named "saves" read-only and the CREATE TABLE below
        // would fail. Taken as a plain name, it creates a file with exactly these characters.
        SqliteConnection connection("file:saves?mode=ro");
        connection.Open();
        connection.CreateCommand("CREATE TABLE T (a)")->ExecuteReader();  // writable: not read as a URI
    }
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "file:saves?mode=ro"));
}

TEST(SqliteConnection, OpeningAFileThatCannotBeCreatedThrows) {
    testing::TempDir dir;
    auto previous = std::filesystem::current_path();
    const auto gone = dir / "gone";
    std::filesystem::create_directories(gone);
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);  // a relative name now has no folder to be in
    // None of these may fall back to a temporary database that vanishes on close.
    for (const std::string& path : {(dir / "missing-folder" / "x.db").string(), std::string("x.db"), std::string()}) {
        SqliteConnection connection(path);
        EXPECT_THROW(connection.Open(), SqliteError) << path;
        // A failed Open leaves the connection closed, not half open.
        EXPECT_FALSE(connection.IsOpen()) << path;
    }
    // Later tests need a working folder that exists, and the current one has been deleted.
    std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace slidekit::persistence
