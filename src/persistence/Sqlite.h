#pragma once
// A thin RAII layer over SQLite's C interface: a connection, a command (SQL text
// with bound values) and the forward-only reader a command returns. The rest of
// the persistence code reaches SQLite only through these classes.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/DbValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace slidekit::persistence {

// An error from SQLite or from misuse of this layer. Code() is the SQLite result
// code: the engine's own, or SQLITE_MISUSE / SQLITE_RANGE / SQLITE_MISMATCH for
// faults this layer finds itself (closed reader, bad column, failed conversion).
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message);
    int Code() const { return code; }

private:
    int code;
};

namespace detail {
struct SqliteHandle;
}

// A 128-bit identifier read from a 16-byte blob or from its 36-character text.
struct Guid {
    std::array<std::uint8_t, 16> bytes{};
    std::string ToString() const;  // lower-case 8-4-4-4-12 form
    friend bool operator==(const Guid&, const Guid&) = default;
};

// What the schema of one result column says.
struct ColumnSchema {
    std::string columnName;
    int columnOrdinal = 0;
    std::string dataTypeName;      // declared type; empty for an expression
    std::string baseDatabaseName;  // "main" for a column of a table; empty for an expression
    std::string baseTableName;
    std::string baseColumnName;
    bool allowDBNull = true;
    bool isKey = false;
    bool isAutoIncrement = false;
};
using SchemaTable = std::vector<ColumnSchema>;

using DateTime = std::chrono::sys_time<std::chrono::microseconds>;

class SqliteCommand;
class SqliteStatementReader;

// One connection to a database file. Created closed; Open() opens the file for
// reading and writing, creating it when absent. Closing (or destroying) the
// connection ends every reader made on it: they then read as closed. A connection,
// its commands and readers are used by one thread at a time (SQLite's own locking
// of the connection is off); connections on other threads may share the file.
class SqliteConnection {
public:
    explicit SqliteConnection(std::string path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Throws SqliteError when the file cannot be opened.
    void Open();
    void Close();
    bool IsOpen() const;
    const std::string& Path() const { return path; }

    // A command on this connection; it may be created while closed, and fails
    // when executed unless the connection is open by then.
    std::shared_ptr<SqliteCommand> CreateCommand(std::string text, std::vector<DbValue> parameters = {});

private:
    std::string path;
    std::shared_ptr<detail::SqliteHandle> handle;
};

// SQL text, possibly several statements, with values for its "?" placeholders
// taken in order across the statements.
class SqliteCommand {
public:
    SqliteCommand(std::shared_ptr<detail::SqliteHandle> handle, std::string text, std::vector<DbValue> parameters);

    const std::string& CommandText() const { return text; }

    // Runs every statement up to the first one that returns columns and stops on
    // that one's first row; throws SqliteError on any failure, after which no
    // statement of the text is left running.
    std::shared_ptr<SqliteStatementReader> ExecuteReader();

    // Stops the reader this command returned last, if it is still reading: it
    // then has no further rows. A command that is not running ignores it.
    void Cancel();

private:
    std::shared_ptr<detail::SqliteHandle> handle;
    std::string text;
    std::vector<DbValue> parameters;
    std::weak_ptr<SqliteStatementReader> lastReader;
};

// The driver's forward-only reader over the results of one command. Statements
// after a row-returning one run when NextResult() reaches them.
class SqliteStatementReader {
public:
    SqliteStatementReader(std::shared_ptr<detail::SqliteHandle> handle, sqlite3* db, std::string text,
                          std::vector<DbValue> parameters);
    ~SqliteStatementReader();
    SqliteStatementReader(const SqliteStatementReader&) = delete;
    SqliteStatementReader& operator=(const SqliteStatementReader&) = delete;

    bool Read();
    bool NextResult();
    void Close();
    bool IsClosed() const;
    int Depth() const { return 0; }  // SQLite results are never nested
    // Rows changed by the statements run so far; -1 when none of them could change rows.
    int RecordsAffected() const;
    int FieldCount() const;

    std::string GetName(int i) const;
    int GetOrdinal(std::string_view name) const;
    std::string GetDataTypeName(int i) const;
    // The kind of the current row's value; without a row (or for NULL) the kind the declared type suggests.
    ValueKind GetFieldType(int i) const;
    DbValue GetValue(int i) const;
    DbValue GetValue(std::string_view name) const { return GetValue(GetOrdinal(name)); }
    // The current row's value read in place; see ValueView for how long it lasts.
    ValueView GetValueView(int i) const;
    int GetValues(std::span<DbValue> values) const;
    int GetValueViews(std::span<ValueView> views) const;
    bool IsDBNull(int i) const;

    bool GetBoolean(int i) const;
    std::uint8_t GetByte(int i) const;
    char16_t GetChar(int i) const;
    std::int16_t GetInt16(int i) const;
    std::int32_t GetInt32(int i) const;
    std::int64_t GetInt64(int i) const;
    float GetFloat(int i) const;
    double GetDouble(int i) const;
    long double GetDecimal(int i) const;
    DateTime GetDateTime(int i) const;
    Guid GetGuid(int i) const;
    std::string GetString(int i) const;
    // With an empty buffer: the whole length. Else copies up to `length` bytes
    // (UTF-16 units for GetChars) from `fieldOffset` to buffer[bufferOffset...].
    std::int64_t GetBytes(int i, std::int64_t fieldOffset, std::span<std::uint8_t> buffer, std::size_t bufferOffset,
                          std::size_t length) const;
    std::int64_t GetChars(int i, std::int64_t fieldOffset, std::span<char16_t> buffer, std::size_t bufferOffset,
                          std::size_t length) const;
    SchemaTable GetSchemaTable() const;

    void Cancel();

private:
    // Prepares and runs statements from `position` until one returns columns.
    bool AdvanceToResultSet();
    void Step();
    void Finish();
    void CheckOpen(const char* operation) const;
    // The current row's value; rows stay in the statement, copied only when asked for.
    DbValue Current(const char* operation, int i) const;
    ValueView View(int i) const;
    // Checks that there is a current row; how many of its columns fit in `room`.
    int RowColumns(const char* operation, std::size_t room) const;
    [[noreturn]] void Fail(int code);

    std::shared_ptr<detail::SqliteHandle> handle;
    sqlite3* db;  // the connection this reader was made on; ends when the handle moves on
    std::string text;
    std::size_t position = 0;  // byte offset of the next statement to prepare
    std::vector<DbValue> parameters;
    std::size_t nextParameter = 0;
    sqlite3_stmt* statement = nullptr;
    bool hasRow = false;
    bool pendingRow = false;  // the first row was stepped while executing
    bool finished = false;    // no further rows in this result set
    bool closed = false;
    int recordsAffected = -1;
    std::int64_t totalChangesBefore = 0;  // the connection's change count when the statement started
};

}  // namespace slidekit::persistence
