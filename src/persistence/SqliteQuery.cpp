/*
 * Builds SQL text by appending one clause per call to a pooled string, so the order of the calls
 * is the order of the clauses. Active takes a builder and must come first; ToString hands out the
 * text and Dispose gives the builder back. Clauses return a QueryRef holding a copy of the query
 * on the same builder, which lets calls be chained. Names, types and values go in exactly as
 * given; Quote makes literals for values.
 */
#include "persistence/SqliteQuery.h"

#include <charconv>
#include <cmath>

#include "platform/LogConsole.h"
#include "platform/NumberChars.h"

namespace slidekit::persistence {

namespace {
constexpr std::string_view INACTIVE_WARNING = "当前Query没有被激活！！！请先使用Active激活";
}

// Guards the use of stringBuilder, which is not set until Active. A clause turns false into a null
// QueryRef, so in an inactive chain the first call only logs the warning and the next one throws
// std::logic_error.
bool SqliteQuery::CheckIsActive() const {
    if (isActive) return true;
    platform::Log::Warning(INACTIVE_WARNING);
    return false;
}

QueryRef SqliteQuery::Append(std::string_view text) {
    stringBuilder->append(text);
    return QueryRef(*this);
}

QueryRef SqliteQuery::Active() {
    stringBuilder = StringBuilders::Pop();
    stringBuilder->clear();
    // Set before the QueryRef is made: its copy takes the flag as it stands, and an inactive copy
    // would refuse the first chained clause.
    isActive = true;
    return QueryRef(*this);
}

QueryRef SqliteQuery::Custom(std::string_view query) {
    if (!CheckIsActive()) return nullptr;
    return Append(query);
}

// Table t with columns id INTEGER and name TEXT gives "CREATE TABLE t (id INTEGER,name TEXT)".
QueryRef SqliteQuery::CreateTable(std::string_view tableName, const SqlEntries& columnsAndTypes) {
    if (!CheckIsActive()) return nullptr;
    std::string& sb = *stringBuilder;
    sb.append("CREATE TABLE ").append(tableName).append(" (");
    for (std::size_t i = 0; i < columnsAndTypes.size(); ++i) {
        sb.append(columnsAndTypes[i].first).append(" ").append(columnsAndTypes[i].second);
        if (i + 1 < columnsAndTypes.size()) sb.append(",");
    }
    return Append(")");
}

QueryRef SqliteQuery::DropTable(std::string_view tableName) {
    if (!CheckIsActive()) return nullptr;
    stringBuilder->append("DROP TABLE ");
    return Append(tableName);
}

QueryRef SqliteQuery::AlterTable(std::string_view tableName) {
    if (!CheckIsActive()) return nullptr;
    stringBuilder->append("ALTER TABLE ").append(tableName);
    return Append(" ");
}

QueryRef SqliteQuery::RenameTo(std::string_view tableName) {
    if (!CheckIsActive()) return nullptr;
    stringBuilder->append("RENAME TO ").append(tableName);
    return Append(" ");
}

QueryRef SqliteQuery::AddColumn(std::string_view column, std::string_view type) {
    if (!CheckIsActive()) return nullptr;
    stringBuilder->append("ADD COLUMN ").append(column).append(" ").append(type);
    return Append(" ");
}

QueryRef SqliteQuery::InsertInto(std::string_view tableName) {
    if (!CheckIsActive()) return nullptr;
    stringBuilder->append("INSERT INTO ").append(tableName);
    return Append(" ");
}

// The strings 1 and 'a' give "VALUES (1, 'a')". Both parentheses are written inside the loop, so
// an empty list adds only "VALUES ".
QueryRef SqliteQuery::Values(const std::vector<std::string>& values) {
    if (!CheckIsActive()) return nullptr;
    std::string& sb = *stringBuilder;
    sb.append("VALUES ");
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i == 0) sb.append("(");
        sb.append(values[i]).append(i + 1 < values.size() ? ", " : ")");
    }
    return QueryRef(*this);
}

QueryRef SqliteQuery::Select(const std::vector<std::string>& columns) {
    if (!CheckIsActive()) return nullptr;
    std::string& sb = *stringBuilder;
    sb.append("SELECT ");
    // The last column gets a space instead of a comma so that From can follow directly: id and
    // name give "SELECT id,name ".
    for (std::size_t i = 0; i < columns.size(); ++i) sb.append(columns[i]).append(i + 1 < columns.size() ? "," : " ");
    return QueryRef(*this);
}

QueryRef SqliteQuery::From(std::string_view tableName) {
    if (!CheckIsActive()) return nullptr;
    stringBuilder->append("FROM ").append(tableName);
    return Append(" ");
}

// No space is added after the condition, so it must end in one if another clause follows.
QueryRef SqliteQuery::Where(std::string_view condition) {
    if (!CheckIsActive()) return nullptr;
    stringBuilder->append("WHERE ");
    return Append(condition);
}

QueryRef SqliteQuery::Update(std::string_view tableName) {
    if (!CheckIsActive()) return nullptr;
    stringBuilder->append("UPDATE ").append(tableName);
    return Append(" ");
}

QueryRef SqliteQuery::Set(const SqlEntries& columnsAndValues) {
    if (!CheckIsActive()) return nullptr;
    std::string& sb = *stringBuilder;
    sb.append("SET ");
    for (std::size_t i = 0; i < columnsAndValues.size(); ++i)
        sb.append(columnsAndValues[i].first)
            .append(" = ")
            .append(columnsAndValues[i].second)
            .append(i + 1 < columnsAndValues.size() ? "," : " ");
    return QueryRef(*this);
}

QueryRef SqliteQuery::Delete() {
    if (!CheckIsActive()) return nullptr;
    return Append("DELETE ");
}

QueryRef SqliteQuery::Like(std::string_view str) {
    if (!CheckIsActive()) return nullptr;
    stringBuilder->append("LIKE ").append(str);
    return Append(" ");
}

// Leaves the builder as it is, so the text can be read again or extended.
// SqliteDatabase::ExecuteQuery answers nullopt with a logged error and a null reader.
std::optional<std::string> SqliteQuery::ToString() {
    if (!CheckIsActive()) return std::nullopt;
    platform::Log::Info(*stringBuilder);
    return *stringBuilder;
}

void SqliteQuery::Dispose() {
    // Clears the flag on this copy only; other copies still point at the returned builder and must
    // not be used further.
    isActive = false;
    if (stringBuilder) StringBuilders::Push(stringBuilder);
}

std::string SqliteQuery::Quote(const DbValue& value) {
    switch (value.Kind()) {
        case ValueKind::Null:
            return "NULL";
        case ValueKind::Integer:
            return std::to_string(value.Integer());
        case ValueKind::Real: {
            double d = value.Real();
            if (std::isnan(d)) return "NULL";  // SQLite stores NaN as NULL too
            // These literals lie beyond the range of a double, and SQLite reads them as infinity.
            if (std::isinf(d)) return d > 0 ? "9e999" : "-9e999";
            char buffer[32];
            auto end = slidekit::platform::ToChars(buffer, buffer + sizeof buffer, d).ptr;
            std::string text(buffer, end);
            // Keep the literal a REAL: "2" would read back as an INTEGER.
            if (text.find_first_of(".e") == std::string::npos) text += ".0";
            return text;
        }
        case ValueKind::Text: {
            const std::string& text = value.Text();
            // SQLite stops parsing SQL at a NUL, which would cut the literal off before its
            // closing quote.
            if (text.find('\0') != std::string::npos)
                throw std::invalid_argument("Quote: text with a NUL character cannot be a SQL literal");
            std::string out = "'";
            // The text it's becomes 'it''s'.
            for (char c : text) {
                if (c == '\'') out += '\'';
                out += c;
            }
            return out + "'";
        }
        case ValueKind::Blob:
            // The SQL form of a blob comes from the display text, so changing that format changes
            // the literals too.
            return value.ToDisplayText();
    }
    return "NULL";
}

}  // namespace slidekit::persistence
