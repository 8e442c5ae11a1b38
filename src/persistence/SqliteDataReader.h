/*
 * Puts the driver's forward-only reader behind the IDataReader interface, so code that consumes
 * query results needs no SQLite type. SqliteDatabase wraps what a command's ExecuteReader returns
 * in one of these; the caller then alternates Read with the value getters and moves to later
 * results with NextResult. Row position and the open or closed state live in the driver's reader,
 * not here.
 */
#pragma once
// The system's reader: forwards every member to the driver's reader of one
// executed statement.
#include <memory>

#include "persistence/IDataReader.h"

namespace slidekit::persistence {

class SqliteDataReader : public IDataReader {
public:
    // The pointer must not be null: the forwarders below dereference it without a test.
    explicit SqliteDataReader(std::shared_ptr<SqliteStatementReader> sqliteDataReader);

    int FieldCount() const override { return sqliteDataReader->FieldCount(); }
    DbValue operator[](int i) const override { return sqliteDataReader->GetValue(i); }
    // Looks the ordinal up by name on each call; in a loop over many rows, take GetOrdinal once
    // and index by number.
    DbValue operator[](std::string_view name) const override { return sqliteDataReader->GetValue(name); }

    bool GetBoolean(int i) const override { return sqliteDataReader->GetBoolean(i); }
    std::uint8_t GetByte(int i) const override { return sqliteDataReader->GetByte(i); }
    char16_t GetChar(int i) const override { return sqliteDataReader->GetChar(i); }
    std::int16_t GetInt16(int i) const override { return sqliteDataReader->GetInt16(i); }
    std::int32_t GetInt32(int i) const override { return sqliteDataReader->GetInt32(i); }
    std::int64_t GetInt64(int i) const override { return sqliteDataReader->GetInt64(i); }
    float GetFloat(int i) const override { return sqliteDataReader->GetFloat(i); }
    double GetDouble(int i) const override { return sqliteDataReader->GetDouble(i); }
    long double GetDecimal(int i) const override { return sqliteDataReader->GetDecimal(i); }
    DateTime GetDateTime(int i) const override { return sqliteDataReader->GetDateTime(i); }
    Guid GetGuid(int i) const override { return sqliteDataReader->GetGuid(i); }
    std::string GetString(int i) const override { return sqliteDataReader->GetString(i); }
    std::int64_t GetBytes(int i, std::int64_t fieldOffset, std::span<std::uint8_t> buffer, std::size_t bufferOffset,
                          std::size_t length) const override {
        return sqliteDataReader->GetBytes(i, fieldOffset, buffer, bufferOffset, length);
    }
    // Offsets and lengths count UTF-16 units, not characters: a letter followed by an emoji
    // outside the basic plane counts as 3.
    std::int64_t GetChars(int i, std::int64_t fieldOffset, std::span<char16_t> buffer, std::size_t bufferOffset,
                          std::size_t length) const override {
        return sqliteDataReader->GetChars(i, fieldOffset, buffer, bufferOffset, length);
    }
    // SQLite has no nested results: always throws SqliteError (SQLITE_MISUSE).
    IDataReader& GetData(int i) const override;
    std::string GetDataTypeName(int i) const override { return sqliteDataReader->GetDataTypeName(i); }
    ValueKind GetFieldType(int i) const override { return sqliteDataReader->GetFieldType(i); }
    std::string GetName(int i) const override { return sqliteDataReader->GetName(i); }
    int GetOrdinal(std::string_view name) const override { return sqliteDataReader->GetOrdinal(name); }
    DbValue GetValue(int i) const override { return sqliteDataReader->GetValue(i); }
    // Borrows from the current row instead of copying; use GetValue for anything needed after Read
    // moves on.
    ValueView GetValueView(int i) const override { return sqliteDataReader->GetValueView(i); }
    int GetValues(std::span<DbValue> values) const override { return sqliteDataReader->GetValues(values); }
    int GetValueViews(std::span<ValueView> views) const override { return sqliteDataReader->GetValueViews(views); }
    bool IsDBNull(int i) const override { return sqliteDataReader->IsDBNull(i); }

    int Depth() const override { return sqliteDataReader->Depth(); }
    bool IsClosed() const override { return sqliteDataReader->IsClosed(); }
    int RecordsAffected() const override { return sqliteDataReader->RecordsAffected(); }
    void Close() override { sqliteDataReader->Close(); }
    void Dispose() override { sqliteDataReader->Close(); }
    SchemaTable GetSchemaTable() const override { return sqliteDataReader->GetSchemaTable(); }
    // Can execute SQL, not just move on: a caller that stops before the last result leaves the
    // statements after it unexecuted.
    bool NextResult() override { return sqliteDataReader->NextResult(); }
    bool Read() override { return sqliteDataReader->Read(); }

private:
    // The command keeps only a weak reference to the driver's reader, so this pointer keeps it
    // alive while rows are read.
    std::shared_ptr<SqliteStatementReader> sqliteDataReader;
};

}  // namespace slidekit::persistence
