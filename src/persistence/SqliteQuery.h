#pragma once
#include <stdexcept>

#include "persistence/DbValue.h"
#include "persistence/IQuery.h"
#include "persistence/StringBuilderPool.h"

namespace slidekit::persistence {

// A small value: copies share one pooled builder but each has its own active flag.
// Create, Active(), chain clauses, hand it to a database, then Dispose() one copy.
class SqliteQuery : public IQuery {
public:
    QueryRef Active() override;
    QueryRef Custom(std::string_view query) override;
    QueryRef CreateTable(std::string_view tableName, const SqlEntries& columnsAndTypes) override;
    QueryRef DropTable(std::string_view tableName) override;
    QueryRef AlterTable(std::string_view tableName) override;
    QueryRef RenameTo(std::string_view tableName) override;
    QueryRef AddColumn(std::string_view column, std::string_view type) override;
    QueryRef InsertInto(std::string_view tableName) override;
    QueryRef Values(const std::vector<std::string>& values) override;
    QueryRef Select(const std::vector<std::string>& columns) override;
    QueryRef From(std::string_view tableName) override;
    QueryRef Where(std::string_view condition) override;
    QueryRef Update(std::string_view tableName) override;
    QueryRef Set(const SqlEntries& columnsAndValues) override;
    QueryRef Delete() override;
    QueryRef Like(std::string_view str) override;
    std::optional<std::string> ToString() override;
    void Dispose() override;

    bool IsActive() const { return isActive; }
    // The text built so far, without the log line ToString writes; empty once disposed.
    std::string_view Text() const { return isActive && stringBuilder ? std::string_view(*stringBuilder) : std::string_view(); }

    // A SQL literal for a value, safe to splice into SQL text: text in single
    // quotes with quotes doubled, NULL, numbers, blobs as X'..'. Text holding a NUL
    // character cannot be a literal and throws std::invalid_argument.
    static std::string Quote(const DbValue& value);

private:
    bool CheckIsActive() const;
    QueryRef Append(std::string_view text);

    StringBuilderRef stringBuilder;
    bool isActive = false;
};

// What a clause returns: the query, or null. Using a null QueryRef throws
// std::logic_error, the way a call on a missing query fails.
class QueryRef {
public:
    QueryRef() = default;
    QueryRef(std::nullptr_t) {}
    explicit QueryRef(const SqliteQuery& query) : query(query), present(true) {}

    explicit operator bool() const { return present; }
    friend bool operator==(const QueryRef& ref, std::nullptr_t) { return !ref.present; }
    SqliteQuery* operator->() { return &Get(); }
    SqliteQuery& operator*() { return Get(); }
    SqliteQuery& Get() {
        if (!present) throw std::logic_error("call on a null query (an earlier call found the query inactive)");
        return query;
    }

private:
    SqliteQuery query;
    bool present = false;
};

}  // namespace slidekit::persistence
