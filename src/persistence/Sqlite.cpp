/*
 * Runs SQL text that may hold several statements and hands out their rows on demand. A connection
 * shares its handle with its commands, and a command gives each new reader that handle, the text
 * and the values to bind. The reader prepares, binds and steps one statement at a time: those
 * without columns run to their end on the way, and it stops at one with columns, whose first row
 * it has then already fetched for Read. Closing the connection also closes its readers, since they
 * compare their own database pointer with the one in the handle.
 */
#include "persistence/Sqlite.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "persistence/TextConversions.h"

namespace slidekit::persistence {

namespace detail {
// The one sqlite3 handle of a connection. Readers keep it so that they can tell
// whether the connection they were made on is still the open one.
struct SqliteHandle {
    // Null while the connection is closed; IsOpen, ExecuteReader and the readers' IsClosed go by
    // it.
    sqlite3* db = nullptr;
    ~SqliteHandle() { Close(); }
    void Close() {
        // close_v2 defers the release until readers still alive finalize their statements.
        if (db) sqlite3_close_v2(db);
        // Makes a second Close do nothing, and makes the readers of this connection count as
        // closed from now on.
        db = nullptr;
    }
};
}  // namespace detail

namespace {

// With a connection, the text is that of its latest error, so this has to run before another call
// on `db` can replace it. Without one, only the general text for the code is available.
std::string EngineMessage(sqlite3* db, int code) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return "sqlite error " + std::to_string(code) + " (" + sqlite3_errstr(code) + "): " + text;
}

bool Contains(std::string_view upper, std::string_view needle) { return upper.find(needle) != std::string_view::npos; }

// Whether only blanks, semicolons and comments follow `from`: no statement is left.
bool NothingFollows(std::string_view text, std::size_t from) {
    // After "SELECT 1;" in "SELECT 1; -- x" the scan starts at 9, skips the blank and finds a
    // comment without a line end: nothing follows. With a line break and "SELECT 2" after the
    // comment, it reaches the S and returns false.
    for (std::size_t i = from; i < text.size();) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == ';') {
            ++i;
        } else if (text.compare(i, 2, "--") == 0) {
            // Stops on the line break itself, which the next round skips as a blank.
            i = text.find('\n', i);
            if (i == std::string_view::npos) return true;
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i + 2);
            if (i == std::string_view::npos) return true;
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

SqliteError::SqliteError(int code, const std::string& message) : std::runtime_error(message), code(code) {}

// The handle exists from the start with a null `db`, so a command can be created before Open and
// finds the database once it is open.
SqliteConnection::SqliteConnection(std::string path)
    : path(std::move(path)), handle(std::make_shared<detail::SqliteHandle>()) {}

SqliteConnection::~SqliteConnection() { Close(); }

void SqliteConnection::Open() {
    if (handle->db) return;
    sqlite3* db = nullptr;
    // An absolute file name, never a URI ("file:..." would be one), so that no
    // character of the path changes how it opens.
    // An empty name would be SQLite's private temporary database, gone on close.
    std::error_code ec;
    // In the folder /data, "file:x" becomes "/data/file:x", and ":memory:" names an ordinary file
    // there.
    std::string file = path.empty() || path[0] == '/' ? path : std::filesystem::absolute(path, ec).string();
    // Empty for one of two reasons: the path was empty, and `ec` is clear, or absolute() failed,
    // and `ec` holds the cause.
    if (file.empty())
        throw SqliteError(SQLITE_CANTOPEN, "cannot open '" + path + "': " +
                                               (ec ? ec.message() : std::string("no file name")));
    // Without the connection's mutex, which every value read would take: a
    // connection is used by one thread at a time.
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    // Up to 16 MiB of pages cached, taken only as pages are read, so that a game's
    // database is read from the file once rather than at every query of a table
    // larger than SQLite's default 2 MB.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = EngineMessage(db, rc) + " (opening '" + path + "')";
        sqlite3_close_v2(db);
        throw SqliteError(rc, message);
    }
    // Later errors then carry the detailed code, such as SQLITE_CONSTRAINT_UNIQUE instead of
    // SQLITE_CONSTRAINT.
    sqlite3_extended_result_codes(db, 1);
    // Set last, so a failed Open leaves the connection closed.
    handle->db = db;
}

void SqliteConnection::Close() { handle->Close(); }

bool SqliteConnection::IsOpen() const { return handle->db != nullptr; }

std::shared_ptr<SqliteCommand> SqliteConnection::CreateCommand(std::string text, std::vector<DbValue> parameters) {
    return std::make_shared<SqliteCommand>(handle, std::move(text), std::move(parameters));
}

SqliteCommand::SqliteCommand(std::shared_ptr<detail::SqliteHandle> handle, std::string text,
                             std::vector<DbValue> parameters)
    : handle(std::move(handle)), text(std::move(text)), parameters(std::move(parameters)) {}

// Statements up to the first result set run before this returns, so their errors are thrown here.
// Each call passes on copies of the text and values, so the command can be run again.
std::shared_ptr<SqliteStatementReader> SqliteCommand::ExecuteReader() {
    if (!handle->db) throw SqliteError(SQLITE_MISUSE, "ExecuteReader: the connection is not open");
    auto reader = std::make_shared<SqliteStatementReader>(handle, handle->db, text, parameters);
    lastReader = reader;
    return reader;
}

// Reaches just the latest reader, and only while someone still holds it: the command does not keep
// it alive.
void SqliteCommand::Cancel() {
    if (auto reader = lastReader.lock()) reader->Cancel();
}

SqliteStatementReader::SqliteStatementReader(std::shared_ptr<detail::SqliteHandle> handle, sqlite3* db,
                                             std::string text, std::vector<DbValue> parameters)
    : handle(std::move(handle)), db(db), text(std::move(text)), parameters(std::move(parameters)) {
    // SQLite stops reading SQL text at a NUL; what follows would be silently dropped.
    if (this->text.find('\0') != std::string::npos)
        throw SqliteError(SQLITE_MISUSE, "the SQL text contains a NUL character");
    // If this throws, the destructor does not run; that is why the throwing paths inside finalize
    // the statement first.
    AdvanceToResultSet();
}

SqliteStatementReader::~SqliteStatementReader() { Finish(); }

// Can be repeated. It leaves `position`, `nextParameter` and `recordsAffected` alone, so
// AdvanceToResultSet can go on with the text after it.
void SqliteStatementReader::Finish() {
    if (statement) sqlite3_finalize(statement);
    statement = nullptr;
    hasRow = pendingRow = false;
    finished = true;
}

// Does not return. The message is built first because finalizing may change the connection's error
// text.
void SqliteStatementReader::Fail(int code) {
    std::string message = EngineMessage(db, code);
    Finish();
    throw SqliteError(code, message);
}

// Drops the present statement with its unread rows and runs on to the next one that has columns;
// false means the text is used up. For "INSERT INTO t VALUES (?); SELECT * FROM t WHERE id = ?"
// with two values, the insert takes the first and runs to its end, then the select takes the
// second and ends the loop.
bool SqliteStatementReader::AdvanceToResultSet() {
    for (;;) {
        Finish();
        if (position >= text.size()) return false;
        const char* start = text.data() + position;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db, start, static_cast<int>(text.size() - position), &statement, &tail);
        if (rc != SQLITE_OK) Fail(rc);
        // The tail points into `text`, so its distance from the start is where the next statement
        // begins. Without progress the position jumps to the end, which keeps the loop from
        // running forever.
        position = tail && tail > start ? static_cast<std::size_t>(tail - text.data()) : text.size();
        if (!statement) continue;  // only blanks or a comment

        int count = sqlite3_bind_parameter_count(statement);
        // Checked per statement, when earlier ones have already run. With 1 value and statements
        // of 1 and 2 placeholders, the second round finds 1 + 2 = 3 > 1 and throws; "at least",
        // because later statements may want more.
        if (nextParameter + static_cast<std::size_t>(count) > parameters.size()) {
            std::string message = std::to_string(parameters.size()) + " values given for at least " +
                                  std::to_string(nextParameter + static_cast<std::size_t>(count)) + " placeholders";
            Finish();
            throw SqliteError(SQLITE_RANGE, message);
        }
        // SQLite numbers placeholders from 1 in each statement, while `nextParameter` counts from
        // 0 across the whole text.
        for (int k = 1; k <= count; ++k) {
            const DbValue& value = parameters[nextParameter++];
            switch (value.Kind()) {
                case ValueKind::Null: rc = sqlite3_bind_null(statement, k); break;
                case ValueKind::Integer: rc = sqlite3_bind_int64(statement, k, value.Integer()); break;
                case ValueKind::Real: rc = sqlite3_bind_double(statement, k, value.Real()); break;
                case ValueKind::Text:
                    // The explicit length keeps text with a NUL inside whole, and SQLITE_TRANSIENT
                    // makes SQLite take its own copy.
                    rc = sqlite3_bind_text64(statement, k, value.Text().data(), value.Text().size(), SQLITE_TRANSIENT,
                                             SQLITE_UTF8);
                    break;
                case ValueKind::Blob:
                    // An empty blob stays a blob, not NULL.
                    rc = value.Bytes().empty()
                             ? sqlite3_bind_zeroblob(statement, k, 0)
                             : sqlite3_bind_blob64(statement, k, value.Bytes().data(), value.Bytes().size(),
                                                   SQLITE_TRANSIENT);
                    break;
            }
            if (rc != SQLITE_OK) Fail(rc);
        }
        // Too many values is an error once no statement is left to take them; it is
        // found before the last statement runs.
        bool last = NothingFollows(text, position);
        if (last && nextParameter != parameters.size()) {
            std::string message = std::to_string(parameters.size()) + " values given for " +
                                  std::to_string(nextParameter) + " placeholders";
            Finish();
            throw SqliteError(SQLITE_RANGE, message);
        }

        finished = false;
        // Taken before the first step, so that Step can tell whether this statement changed rows.
        totalChangesBefore = sqlite3_total_changes64(db);
        Step();
        // Columns, not rows, mark a result set: a SELECT that finds nothing still stops here, with
        // `finished` already set.
        if (sqlite3_column_count(statement) > 0) {
            // The row just fetched is held back until the first Read hands it out.
            pendingRow = hasRow;
            return true;
        }
        while (!finished) Step();
    }
}

// Moves to the next row or to the end and records which in `hasRow` and `finished`. It must not be
// called once `finished` is set, because SQLite would run the statement again from its start.
void SqliteStatementReader::Step() {
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        hasRow = true;
        return;
    }
    hasRow = false;
    if (rc == SQLITE_DONE) {
        finished = true;
        // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE: a
        // statement that changed nothing (CREATE, DROP) must not report it.
        if (!sqlite3_stmt_readonly(statement)) {
            bool changed = sqlite3_total_changes64(db) != totalChangesBefore;
            // Counts add up over the statements of the text: an INSERT of 3 rows and a DELETE of 2
            // add 5. A negative count is lifted to 0 first, so a CREATE TABLE then leaves 0.
            recordsAffected = std::max(recordsAffected, 0) + (changed ? sqlite3_changes(db) : 0);
        }
        // Releases the statement's locks now rather than when the reader goes away.
        sqlite3_reset(statement);
        return;
    }
    Fail(rc);
}

// A reader is closed by its own Close, or as soon as the handle no longer holds the pointer it was
// made with.
bool SqliteStatementReader::IsClosed() const { return closed || handle->db != db; }

void SqliteStatementReader::CheckOpen(const char* operation) const {
    if (IsClosed()) throw SqliteError(SQLITE_MISUSE, std::string(operation) + ": the reader is closed");
}

// For rows A and B, the first call returns true without a step, since A is already fetched; the
// second steps to B, and the third steps to the end and returns false.
bool SqliteStatementReader::Read() {
    CheckOpen("Read");
    if (pendingRow) {
        pendingRow = false;
        return true;
    }
    // An empty result comes here on the first call. Another step would execute the statement
    // again.
    if (finished || !statement) {
        hasRow = false;
        return false;
    }
    Step();
    return hasRow;
}

// Statements between two result sets run inside this call, so their errors are thrown from here.
bool SqliteStatementReader::NextResult() {
    CheckOpen("NextResult");
    return AdvanceToResultSet();
}

void SqliteStatementReader::Close() {
    // The connection may be gone already; finalizing is still what frees its resources.
    Finish();
    // There is no CheckOpen in this method, so it can be repeated and also works after the
    // connection was closed.
    closed = true;
}

// Ends the rows but keeps the statement: Read then returns false, column names stay readable, and
// NextResult can go on with the rest of the text.
void SqliteStatementReader::Cancel() {
    if (!statement || finished) return;
    sqlite3_reset(statement);
    hasRow = pendingRow = false;
    finished = true;
}

// Needs no open reader, so the count can still be read after Close. It covers the statements run
// so far and may grow with NextResult.
int SqliteStatementReader::RecordsAffected() const { return recordsAffected; }

int SqliteStatementReader::FieldCount() const {
    CheckOpen("FieldCount");
    return statement ? sqlite3_column_count(statement) : 0;
}

namespace {
// SQLite does not define what an index out of range gives, so callers check here first. Without a
// statement there are 0 columns and every index is refused.
void CheckColumn(sqlite3_stmt* statement, const char* operation, int i) {
    int n = statement ? sqlite3_column_count(statement) : 0;
    if (i < 0 || i >= n)
        throw SqliteError(SQLITE_RANGE, std::string(operation) + ": column " + std::to_string(i) +
                                            " is out of range (" + std::to_string(n) + " columns)");
}
}  // namespace

std::string SqliteStatementReader::GetName(int i) const {
    CheckOpen("GetName");
    CheckColumn(statement, "GetName", i);
    const char* name = sqlite3_column_name(statement, i);
    return name ? name : "";
}

// An exact match anywhere wins over one that differs in case. With columns "ID" and "id", asking
// for "id" gives 1, while "Id" has no exact match and gives 0, the leftmost.
int SqliteStatementReader::GetOrdinal(std::string_view name) const {
    CheckOpen("GetOrdinal");
    int n = statement ? sqlite3_column_count(statement) : 0;
    for (int i = 0; i < n; ++i)
        if (const char* c = sqlite3_column_name(statement, i); c && name == c) return i;
    for (int i = 0; i < n; ++i)
        if (const char* c = sqlite3_column_name(statement, i); c && EqualsIgnoreCase(name, c)) return i;
    throw SqliteError(SQLITE_RANGE, "GetOrdinal: no column named '" + std::string(name) + "'");
}

std::string SqliteStatementReader::GetDataTypeName(int i) const {
    CheckOpen("GetDataTypeName");
    CheckColumn(statement, "GetDataTypeName", i);
    const char* type = sqlite3_column_decltype(statement, i);
    // SQLite has no declared type for an expression such as count(*), which gives an empty name.
    return type ? type : "";
}

// The current value decides if there is one, since SQLite may store another kind than the column
// declares. Before the first Read, or for a NULL, the declared type decides.
ValueKind SqliteStatementReader::GetFieldType(int i) const {
    CheckOpen("GetFieldType");
    CheckColumn(statement, "GetFieldType", i);
    if (hasRow && !pendingRow)
        if (ValueKind kind = View(i).kind; kind != ValueKind::Null) return kind;
    // SQLite's affinity rules for a declared type.
    std::string type;
    // Upper case is needed because Contains compares exactly.
    if (const char* t = sqlite3_column_decltype(statement, i))
        for (const char* p = t; *p; ++p) type += static_cast<char>((*p >= 'a' && *p <= 'z') ? *p - 'a' + 'A' : *p);
    // The order of the tests matters: "FLOATING POINT" is Integer, because the INT in POINT is
    // found before FLOA is tried.
    if (Contains(type, "INT")) return ValueKind::Integer;
    if (Contains(type, "CHAR") || Contains(type, "CLOB") || Contains(type, "TEXT")) return ValueKind::Text;
    if (type.empty() || Contains(type, "BLOB")) return ValueKind::Blob;
    if (Contains(type, "REAL") || Contains(type, "FLOA") || Contains(type, "DOUB")) return ValueKind::Real;
    // DECIMAL(10,2), for example, matches none of the tests. SQLite gives such types numeric
    // affinity, which has no ValueKind of its own.
    return ValueKind::Integer;
}

// Checks nothing itself: callers make sure that the reader is open, a row is current and the
// column exists.
ValueView SqliteStatementReader::View(int i) const {
    // One call into the statement per value; the value is then read with the
    // accessor of its own storage class, so SQLite never converts it in place.
    sqlite3_value* value = sqlite3_column_value(statement, i);
    ValueView view;
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            view.kind = ValueKind::Integer;
            view.integer = sqlite3_value_int64(value);
            break;
        case SQLITE_FLOAT:
            view.kind = ValueKind::Real;
            view.real = sqlite3_value_double(value);
            break;
        case SQLITE_TEXT: {
            view.kind = ValueKind::Text;
            // The pointer is fetched before the byte count, because fetching the text may convert
            // it and change its length.
            auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
            if (p) view.bytes = {p, static_cast<std::size_t>(sqlite3_value_bytes(value))};
            break;
        }
        case SQLITE_BLOB: {
            view.kind = ValueKind::Blob;
            auto* p = static_cast<const char*>(sqlite3_value_blob(value));
            // SQLite gives a null pointer for a blob of length 0; `bytes` then stays empty while
            // the kind is still Blob.
            if (p) view.bytes = {p, static_cast<std::size_t>(sqlite3_value_bytes(value))};
            break;
        }
        default: break;
    }
    return view;
}

ValueView SqliteStatementReader::GetValueView(int i) const {
    CheckOpen("GetValue");
    // A pending row is fetched but not yet handed out by Read, so it does not count as current.
    if (!hasRow || pendingRow) throw SqliteError(SQLITE_MISUSE, "GetValue: there is no current row");
    CheckColumn(statement, "GetValue", i);
    return View(i);
}

namespace {
// The result owns its text or bytes and so outlives the row.
DbValue Copy(const ValueView& view) {
    switch (view.kind) {
        case ValueKind::Integer: return DbValue(view.integer);
        case ValueKind::Real: return DbValue(view.real);
        case ValueKind::Text: return DbValue(std::string(view.bytes));
        case ValueKind::Blob: {
            auto* p = reinterpret_cast<const std::uint8_t*>(view.bytes.data());
            // For an empty blob `p` may be null; the range from p to p + 0 is then simply empty.
            return DbValue(Blob(p, p + view.bytes.size()));
        }
        case ValueKind::Null: break;
    }
    return DbValue();
}
}  // namespace

DbValue SqliteStatementReader::Current(const char* operation, int i) const {
    CheckOpen(operation);
    if (!hasRow || pendingRow) throw SqliteError(SQLITE_MISUSE, std::string(operation) + ": there is no current row");
    CheckColumn(statement, operation, i);
    return Copy(View(i));
}

DbValue SqliteStatementReader::GetValue(int i) const { return Current("GetValue", i); }

int SqliteStatementReader::GetValues(std::span<DbValue> values) const {
    const int n = RowColumns("GetValues", values.size());
    for (int k = 0; k < n; ++k) values[static_cast<std::size_t>(k)] = Copy(View(k));
    return n;
}

int SqliteStatementReader::GetValueViews(std::span<ValueView> views) const {
    const int n = RowColumns("GetValue", views.size());
    for (int k = 0; k < n; ++k) views[static_cast<std::size_t>(k)] = View(k);
    return n;
}

// For a row of 5 columns, room for 2 gives 2 and room for 8 gives 5; the callers leave the other 3
// entries untouched.
int SqliteStatementReader::RowColumns(const char* operation, std::size_t room) const {
    CheckOpen(operation);
    if (!hasRow || pendingRow) throw SqliteError(SQLITE_MISUSE, std::string(operation) + ": there is no current row");
    return static_cast<int>(std::min(room, static_cast<std::size_t>(sqlite3_column_count(statement))));
}

bool SqliteStatementReader::IsDBNull(int i) const { return Current("IsDBNull", i).IsNull(); }


// Works from the prepared statement, so it needs no current row.
SchemaTable SqliteStatementReader::GetSchemaTable() const {
    CheckOpen("GetSchemaTable");
    SchemaTable schema;
    int n = statement ? sqlite3_column_count(statement) : 0;
    for (int i = 0; i < n; ++i) {
        ColumnSchema column;
        column.columnName = GetName(i);
        column.columnOrdinal = i;
        column.dataTypeName = GetDataTypeName(i);
        const char* database = sqlite3_column_database_name(statement, i);
        const char* table = sqlite3_column_table_name(statement, i);
        const char* origin = sqlite3_column_origin_name(statement, i);
        // A computed column has no origin in a table; its base names and key flags keep their
        // defaults.
        if (database && table && origin) {
            column.baseDatabaseName = database;
            column.baseTableName = table;
            column.baseColumnName = origin;
            int notNull = 0, primaryKey = 0, autoIncrement = 0;
            // The two null arguments skip the declared type and the collation. If the lookup
            // fails, the flags below keep their defaults.
            if (sqlite3_table_column_metadata(db, database, table, origin, nullptr, nullptr, &notNull, &primaryKey,
                                              &autoIncrement) == SQLITE_OK) {
                column.allowDBNull = notNull == 0;
                column.isKey = primaryKey != 0;
                column.isAutoIncrement = autoIncrement != 0;
            }
        }
        schema.push_back(std::move(column));
    }
    return schema;
}

}  // namespace slidekit::persistence
