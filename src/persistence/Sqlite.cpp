#include "persistence/Sqlite.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace slidekit::persistence {

namespace detail {
// The one sqlite3 handle of a connection. Readers keep it so that they can tell
// whether the connection they were made on is still the open one.
struct SqliteHandle {
    sqlite3* db = nullptr;
    ~SqliteHandle() { Close(); }
    void Close() {
        // close_v2 defers the release until readers still alive finalize their statements.
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }
};
}  // namespace detail

namespace {

std::string EngineMessage(sqlite3* db, int code) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return "sqlite error " + std::to_string(code) + " (" + sqlite3_errstr(code) + "): " + text;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

bool Contains(std::string_view upper, std::string_view needle) { return upper.find(needle) != std::string_view::npos; }

// Whether only blanks, semicolons and comments follow `from`: no statement is left.
bool NothingFollows(std::string_view text, std::size_t from) {
    for (std::size_t i = from; i < text.size();) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == ';') {
            ++i;
        } else if (text.compare(i, 2, "--") == 0) {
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

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        char32_t cp = 0xFFFD;
        std::size_t length = 1;
        auto continuation = [&](std::size_t k) {
            return i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        };
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && continuation(1)) {
            cp = ((c & 0x1Fu) << 6) | (text[i + 1] & 0x3F);
            length = 2;
        } else if ((c & 0xF0) == 0xE0 && continuation(1) && continuation(2)) {
            cp = ((c & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3F);
            length = 3;
        } else if ((c & 0xF8) == 0xF0 && continuation(1) && continuation(2) && continuation(3)) {
            cp = ((c & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12) | ((text[i + 2] & 0x3Fu) << 6) |
                 (text[i + 3] & 0x3F);
            length = 4;
        }
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(cp > 0x10FFFF ? u'\uFFFD' : static_cast<char16_t>(cp));
        }
        i += length;
    }
    return out;
}

template <typename T>
bool ParseWhole(std::string_view text, T& out) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "YYYY-MM-DD", optionally followed by " HH:MM[:SS[.fff]]" (or 'T' for the blank) and 'Z'.
bool ParseDateTime(const std::string& text, DateTime& out) {
    using namespace std::chrono;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &consumed) != 3) return false;
    year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    if (!date.ok()) return false;
    std::string_view rest(text.c_str() + consumed);
    microseconds time{0};
    if (!rest.empty() && (rest.front() == ' ' || rest.front() == 'T')) {
        std::string clock(rest.substr(1));
        double seconds = 0;
        int used = 0;
        int fields = std::sscanf(clock.c_str(), "%2d:%2d%n", &h, &mi, &used);
        if (fields != 2 || h > 23 || mi > 59 || h < 0 || mi < 0) return false;
        std::string_view after(clock.c_str() + used);
        if (!after.empty() && after.front() == ':') {
            int more = 0;
            if (std::sscanf(clock.c_str() + used + 1, "%lf%n", &seconds, &more) != 1 || !(seconds >= 0 && seconds < 61))
                return false;
            after.remove_prefix(1 + static_cast<std::size_t>(more));
        }
        if (!after.empty() && (after == "Z" || after == "z")) after = {};
        if (!after.empty()) return false;
        time = hours(h) + minutes(mi) + microseconds(std::llround(seconds * 1e6));
    } else if (!rest.empty()) {
        return false;
    }
    out = DateTime(sys_days(date).time_since_epoch() + time);
    return true;
}

}  // namespace

SqliteError::SqliteError(int code, const std::string& message) : std::runtime_error(message), code(code) {}

std::string Guid::ToString() const {
    std::string out;
    static const char* digits = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
    return out;
}

// ---- connection and command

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
    std::string file = path.empty() || path[0] == '/' ? path : std::filesystem::absolute(path, ec).string();
    if (file.empty())
        throw SqliteError(SQLITE_CANTOPEN, "cannot open '" + path + "': " +
                                               (ec ? ec.message() : std::string("no file name")));
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = EngineMessage(db, rc) + " (opening '" + path + "')";
        sqlite3_close_v2(db);
        throw SqliteError(rc, message);
    }
    sqlite3_extended_result_codes(db, 1);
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

std::shared_ptr<SqliteStatementReader> SqliteCommand::ExecuteReader() {
    if (!handle->db) throw SqliteError(SQLITE_MISUSE, "ExecuteReader: the connection is not open");
    auto reader = std::make_shared<SqliteStatementReader>(handle, handle->db, text, parameters);
    lastReader = reader;
    return reader;
}

void SqliteCommand::Cancel() {
    if (auto reader = lastReader.lock()) reader->Cancel();
}

// ---- reader

SqliteStatementReader::SqliteStatementReader(std::shared_ptr<detail::SqliteHandle> handle, sqlite3* db,
                                             std::string text, std::vector<DbValue> parameters)
    : handle(std::move(handle)), db(db), text(std::move(text)), parameters(std::move(parameters)) {
    // SQLite stops reading SQL text at a NUL; what follows would be silently dropped.
    if (this->text.find('\0') != std::string::npos)
        throw SqliteError(SQLITE_MISUSE, "the SQL text contains a NUL character");
    AdvanceToResultSet();
}

SqliteStatementReader::~SqliteStatementReader() { Finish(); }

void SqliteStatementReader::Finish() {
    if (statement) sqlite3_finalize(statement);
    statement = nullptr;
    hasRow = pendingRow = false;
    finished = true;
}

void SqliteStatementReader::Fail(int code) {
    std::string message = EngineMessage(db, code);
    Finish();
    throw SqliteError(code, message);
}

bool SqliteStatementReader::AdvanceToResultSet() {
    for (;;) {
        Finish();
        if (position >= text.size()) return false;
        const char* start = text.data() + position;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db, start, static_cast<int>(text.size() - position), &statement, &tail);
        if (rc != SQLITE_OK) Fail(rc);
        position = tail && tail > start ? static_cast<std::size_t>(tail - text.data()) : text.size();
        if (!statement) continue;  // only blanks or a comment

        int count = sqlite3_bind_parameter_count(statement);
        if (nextParameter + static_cast<std::size_t>(count) > parameters.size()) {
            std::string message = std::to_string(parameters.size()) + " values given for at least " +
                                  std::to_string(nextParameter + static_cast<std::size_t>(count)) + " placeholders";
            Finish();
            throw SqliteError(SQLITE_RANGE, message);
        }
        for (int k = 1; k <= count; ++k) {
            const DbValue& value = parameters[nextParameter++];
            switch (value.Kind()) {
                case ValueKind::Null: rc = sqlite3_bind_null(statement, k); break;
                case ValueKind::Integer: rc = sqlite3_bind_int64(statement, k, value.Integer()); break;
                case ValueKind::Real: rc = sqlite3_bind_double(statement, k, value.Real()); break;
                case ValueKind::Text:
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
        totalChangesBefore = sqlite3_total_changes64(db);
        Step();
        if (sqlite3_column_count(statement) > 0) {
            pendingRow = hasRow;
            return true;
        }
        while (!finished) Step();
    }
}

void SqliteStatementReader::Step() {
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        int n = sqlite3_column_count(statement);
        row.assign(static_cast<std::size_t>(n), DbValue());
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(statement, i)) {
                case SQLITE_INTEGER: row[static_cast<std::size_t>(i)] = DbValue(sqlite3_column_int64(statement, i)); break;
                case SQLITE_FLOAT: row[static_cast<std::size_t>(i)] = DbValue(sqlite3_column_double(statement, i)); break;
                case SQLITE_TEXT: {
                    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                    row[static_cast<std::size_t>(i)] =
                        DbValue(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, i))));
                    break;
                }
                case SQLITE_BLOB: {
                    auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, i));
                    auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, i));
                    row[static_cast<std::size_t>(i)] = DbValue(p ? Blob(p, p + size) : Blob());
                    break;
                }
                default: break;
            }
        }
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
            recordsAffected = std::max(recordsAffected, 0) + (changed ? sqlite3_changes(db) : 0);
        }
        // Releases the statement's locks now rather than when the reader goes away.
        sqlite3_reset(statement);
        return;
    }
    Fail(rc);
}

bool SqliteStatementReader::IsClosed() const { return closed || handle->db != db; }

void SqliteStatementReader::CheckOpen(const char* operation) const {
    if (IsClosed()) throw SqliteError(SQLITE_MISUSE, std::string(operation) + ": the reader is closed");
}

bool SqliteStatementReader::Read() {
    CheckOpen("Read");
    if (pendingRow) {
        pendingRow = false;
        return true;
    }
    if (finished || !statement) {
        hasRow = false;
        return false;
    }
    Step();
    return hasRow;
}

bool SqliteStatementReader::NextResult() {
    CheckOpen("NextResult");
    return AdvanceToResultSet();
}

void SqliteStatementReader::Close() {
    // The connection may be gone already; finalizing is still what frees its resources.
    Finish();
    closed = true;
}

void SqliteStatementReader::Cancel() {
    if (!statement || finished) return;
    sqlite3_reset(statement);
    hasRow = pendingRow = false;
    finished = true;
}

int SqliteStatementReader::RecordsAffected() const { return recordsAffected; }

int SqliteStatementReader::FieldCount() const {
    CheckOpen("FieldCount");
    return statement ? sqlite3_column_count(statement) : 0;
}

namespace {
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
    return type ? type : "";
}

ValueKind SqliteStatementReader::GetFieldType(int i) const {
    CheckOpen("GetFieldType");
    CheckColumn(statement, "GetFieldType", i);
    if (hasRow && !pendingRow && !row[static_cast<std::size_t>(i)].IsNull())
        return row[static_cast<std::size_t>(i)].Kind();
    // SQLite's affinity rules for a declared type.
    std::string type;
    if (const char* t = sqlite3_column_decltype(statement, i))
        for (const char* p = t; *p; ++p) type += static_cast<char>((*p >= 'a' && *p <= 'z') ? *p - 'a' + 'A' : *p);
    if (Contains(type, "INT")) return ValueKind::Integer;
    if (Contains(type, "CHAR") || Contains(type, "CLOB") || Contains(type, "TEXT")) return ValueKind::Text;
    if (type.empty() || Contains(type, "BLOB")) return ValueKind::Blob;
    if (Contains(type, "REAL") || Contains(type, "FLOA") || Contains(type, "DOUB")) return ValueKind::Real;
    return ValueKind::Integer;
}

const DbValue& SqliteStatementReader::Current(const char* operation, int i) const {
    CheckOpen(operation);
    if (!hasRow || pendingRow) throw SqliteError(SQLITE_MISUSE, std::string(operation) + ": there is no current row");
    CheckColumn(statement, operation, i);
    return row[static_cast<std::size_t>(i)];
}

DbValue SqliteStatementReader::GetValue(int i) const { return Current("GetValue", i); }

int SqliteStatementReader::GetValues(std::span<DbValue> values) const {
    CheckOpen("GetValues");
    if (!hasRow || pendingRow) throw SqliteError(SQLITE_MISUSE, "GetValues: there is no current row");
    std::size_t n = std::min(values.size(), row.size());
    std::copy_n(row.begin(), n, values.begin());
    return static_cast<int>(n);
}

bool SqliteStatementReader::IsDBNull(int i) const { return Current("IsDBNull", i).IsNull(); }

namespace {
[[noreturn]] void Mismatch(const char* operation, int i, const DbValue& value, const char* wanted) {
    throw SqliteError(SQLITE_MISMATCH, std::string(operation) + ": column " + std::to_string(i) + " holds " +
                                           (value.IsNull() ? std::string("NULL")
                                                           : std::string(ValueKindName(value.Kind())) + " '" +
                                                                 value.ToDisplayText() + "'") +
                                           ", which is not " + wanted);
}

std::int64_t ToInteger(const char* operation, int i, const DbValue& v, std::int64_t low, std::int64_t high,
                       const char* wanted) {
    std::int64_t result = 0;
    switch (v.Kind()) {
        case ValueKind::Integer: result = v.Integer(); break;
        case ValueKind::Real: {
            double d = v.Real();
            if (!(std::trunc(d) == d && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18))
                Mismatch(operation, i, v, wanted);
            result = static_cast<std::int64_t>(d);
            break;
        }
        case ValueKind::Text:
            if (!ParseWhole(v.Text(), result)) Mismatch(operation, i, v, wanted);
            break;
        default: Mismatch(operation, i, v, wanted);
    }
    if (result < low || result > high) Mismatch(operation, i, v, wanted);
    return result;
}

double ToReal(const char* operation, int i, const DbValue& v, const char* wanted) {
    double result = 0;
    switch (v.Kind()) {
        case ValueKind::Integer: return static_cast<double>(v.Integer());
        case ValueKind::Real: return v.Real();
        case ValueKind::Text:
            if (!ParseWhole(v.Text(), result)) Mismatch(operation, i, v, wanted);
            return result;
        default: Mismatch(operation, i, v, wanted);
    }
}
}  // namespace

bool SqliteStatementReader::GetBoolean(int i) const {
    const DbValue& v = Current("GetBoolean", i);
    switch (v.Kind()) {
        case ValueKind::Integer: return v.Integer() != 0;
        case ValueKind::Real: return v.Real() != 0;
        case ValueKind::Text:
            if (EqualsIgnoreCase(v.Text(), "true") || v.Text() == "1") return true;
            if (EqualsIgnoreCase(v.Text(), "false") || v.Text() == "0") return false;
            [[fallthrough]];
        default: Mismatch("GetBoolean", i, v, "a boolean");
    }
}

std::uint8_t SqliteStatementReader::GetByte(int i) const {
    return static_cast<std::uint8_t>(ToInteger("GetByte", i, Current("GetByte", i), 0, 255, "a byte"));
}

std::int16_t SqliteStatementReader::GetInt16(int i) const {
    return static_cast<std::int16_t>(ToInteger("GetInt16", i, Current("GetInt16", i),
                                               std::numeric_limits<std::int16_t>::min(),
                                               std::numeric_limits<std::int16_t>::max(), "a 16-bit integer"));
}

std::int32_t SqliteStatementReader::GetInt32(int i) const {
    return static_cast<std::int32_t>(ToInteger("GetInt32", i, Current("GetInt32", i),
                                               std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max(), "a 32-bit integer"));
}

std::int64_t SqliteStatementReader::GetInt64(int i) const {
    return ToInteger("GetInt64", i, Current("GetInt64", i), std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::int64_t>::max(), "a 64-bit integer");
}

float SqliteStatementReader::GetFloat(int i) const {
    return static_cast<float>(ToReal("GetFloat", i, Current("GetFloat", i), "a number"));
}

double SqliteStatementReader::GetDouble(int i) const { return ToReal("GetDouble", i, Current("GetDouble", i), "a number"); }

long double SqliteStatementReader::GetDecimal(int i) const {
    const DbValue& v = Current("GetDecimal", i);
    if (v.Kind() == ValueKind::Integer) return static_cast<long double>(v.Integer());
    if (v.Kind() == ValueKind::Text) {
        // Text keeps every digit a REAL would round away.
        char* end = nullptr;
        long double result = std::strtold(v.Text().c_str(), &end);
        if (!v.Text().empty() && end && *end == '\0') return result;
    }
    return ToReal("GetDecimal", i, v, "a decimal number");
}

std::string SqliteStatementReader::GetString(int i) const {
    const DbValue& v = Current("GetString", i);
    switch (v.Kind()) {
        case ValueKind::Text: return v.Text();
        case ValueKind::Integer:
        case ValueKind::Real: return v.ToDisplayText();
        case ValueKind::Blob: return std::string(v.Bytes().begin(), v.Bytes().end());
        default: Mismatch("GetString", i, v, "a string");
    }
}

char16_t SqliteStatementReader::GetChar(int i) const {
    const DbValue& v = Current("GetChar", i);
    if (v.Kind() == ValueKind::Text) {
        std::u16string units = Utf8ToUtf16(v.Text());
        if (!units.empty()) return units.front();
    }
    if (v.Kind() == ValueKind::Integer && v.Integer() >= 0 && v.Integer() <= 0xFFFF)
        return static_cast<char16_t>(v.Integer());
    Mismatch("GetChar", i, v, "a character");
}

DateTime SqliteStatementReader::GetDateTime(int i) const {
    using namespace std::chrono;
    const DbValue& v = Current("GetDateTime", i);
    DateTime result;
    switch (v.Kind()) {
        case ValueKind::Text:
            if (ParseDateTime(v.Text(), result)) return result;
            break;
        case ValueKind::Integer:  // Unix time in seconds, within what microseconds can hold
            if (constexpr auto limit = std::numeric_limits<std::int64_t>::max() / 1000000;
                v.Integer() >= -limit && v.Integer() <= limit)
                return DateTime(seconds(v.Integer()));
            break;
        case ValueKind::Real: {  // Julian day number
            double since = (v.Real() - 2440587.5) * 86400e6;
            if (std::isfinite(since) && std::fabs(since) < 9.2e18) return DateTime(microseconds(std::llround(since)));
            break;
        }
        default: break;
    }
    Mismatch("GetDateTime", i, v, "a date and time");
}

Guid SqliteStatementReader::GetGuid(int i) const {
    const DbValue& v = Current("GetGuid", i);
    Guid guid;
    if (v.Kind() == ValueKind::Blob && v.Bytes().size() == 16) {
        std::copy(v.Bytes().begin(), v.Bytes().end(), guid.bytes.begin());
        return guid;
    }
    if (v.Kind() == ValueKind::Text) {
        std::string hex;
        std::string_view text = v.Text();
        if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
        bool dashed = text.size() == 36;
        for (std::size_t k = 0; k < text.size(); ++k) {
            if (dashed && (k == 8 || k == 13 || k == 18 || k == 23)) {
                if (text[k] != '-') Mismatch("GetGuid", i, v, "a GUID");
                continue;
            }
            hex += text[k];
        }
        if (hex.size() == 32) {
            bool ok = true;
            for (std::size_t k = 0; k < 16 && ok; ++k) {
                int high = HexDigit(hex[2 * k]), low = HexDigit(hex[2 * k + 1]);
                ok = high >= 0 && low >= 0;
                guid.bytes[k] = static_cast<std::uint8_t>(high * 16 + low);
            }
            if (ok) return guid;
        }
    }
    Mismatch("GetGuid", i, v, "a GUID");
}

namespace {
template <typename Unit, typename Source>
std::int64_t CopyRange(const Source& source, std::int64_t fieldOffset, std::span<Unit> buffer, std::size_t bufferOffset,
                       std::size_t length) {
    if (buffer.empty()) return static_cast<std::int64_t>(source.size());
    if (fieldOffset < 0 || bufferOffset > buffer.size())
        throw SqliteError(SQLITE_RANGE, "GetBytes/GetChars: offset out of range");
    auto from = static_cast<std::size_t>(fieldOffset);
    if (from >= source.size()) return 0;
    std::size_t count = std::min({length, source.size() - from, buffer.size() - bufferOffset});
    std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(from), count,
                buffer.begin() + static_cast<std::ptrdiff_t>(bufferOffset));
    return static_cast<std::int64_t>(count);
}
}  // namespace

std::int64_t SqliteStatementReader::GetBytes(int i, std::int64_t fieldOffset, std::span<std::uint8_t> buffer,
                                             std::size_t bufferOffset, std::size_t length) const {
    const DbValue& v = Current("GetBytes", i);
    if (v.Kind() == ValueKind::Blob) return CopyRange(v.Bytes(), fieldOffset, buffer, bufferOffset, length);
    if (v.Kind() == ValueKind::Text) return CopyRange(v.Text(), fieldOffset, buffer, bufferOffset, length);
    Mismatch("GetBytes", i, v, "a blob");
}

std::int64_t SqliteStatementReader::GetChars(int i, std::int64_t fieldOffset, std::span<char16_t> buffer,
                                             std::size_t bufferOffset, std::size_t length) const {
    const DbValue& v = Current("GetChars", i);
    if (v.Kind() != ValueKind::Text) Mismatch("GetChars", i, v, "text");
    return CopyRange(Utf8ToUtf16(v.Text()), fieldOffset, buffer, bufferOffset, length);
}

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
        if (database && table && origin) {
            column.baseDatabaseName = database;
            column.baseTableName = table;
            column.baseColumnName = origin;
            int notNull = 0, primaryKey = 0, autoIncrement = 0;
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
