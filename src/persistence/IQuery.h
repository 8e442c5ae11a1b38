#pragma once
// A fluent SQL text builder. Each clause appends fixed keywords and the caller's
// fragments exactly as given (no quoting: see SqliteQuery::Quote) and returns the
// query, or a null QueryRef when the query is not active.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace slidekit::persistence {

class QueryRef;

// Ordered (name, fragment) entries: columns with types, or columns with values.
using SqlEntries = std::vector<std::pair<std::string, std::string>>;

class IQuery {
public:
    virtual ~IQuery() = default;

    virtual QueryRef Active() = 0;
    virtual QueryRef Custom(std::string_view query) = 0;
    virtual QueryRef CreateTable(std::string_view tableName, const SqlEntries& columnsAndTypes) = 0;
    virtual QueryRef DropTable(std::string_view tableName) = 0;
    virtual QueryRef AlterTable(std::string_view tableName) = 0;
    virtual QueryRef RenameTo(std::string_view tableName) = 0;
    virtual QueryRef AddColumn(std::string_view column, std::string_view type) = 0;
    virtual QueryRef InsertInto(std::string_view tableName) = 0;
    virtual QueryRef Values(const std::vector<std::string>& values) = 0;
    virtual QueryRef Select(const std::vector<std::string>& columns) = 0;
    virtual QueryRef From(std::string_view tableName) = 0;
    virtual QueryRef Where(std::string_view condition) = 0;
    virtual QueryRef Update(std::string_view tableName) = 0;
    virtual QueryRef Set(const SqlEntries& columnsAndValues) = 0;
    virtual QueryRef Delete() = 0;
    virtual QueryRef Like(std::string_view str) = 0;
    // The whole text (and an information line with it), or none when not active.
    virtual std::optional<std::string> ToString() = 0;
    virtual void Dispose() = 0;
};

}  // namespace slidekit::persistence
