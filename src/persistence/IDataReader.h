/*
 * Callers walk a query result through these two abstract classes: Read moves to the next row, the
 * accessors inherited from the record look at that row, and NextResult goes on to the next result
 * set. Cursor and row are one object, so moving on changes what an earlier reference to the row
 * shows. The row iterator wraps Read for range-based for loops and shares its position with direct
 * calls to Read.
 */
#pragma once
// The result of a query: a forward-only cursor over rows (IDataReader) that is
// also the current row (IDataRecord). Column indexes start at 0.
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "persistence/DbValue.h"
#include "persistence/Sqlite.h"

namespace slidekit::persistence {

class IDataRecord {
public:
    virtual ~IDataRecord() = default;

    virtual int FieldCount() const = 0;
    virtual DbValue operator[](int i) const = 0;
    virtual DbValue operator[](std::string_view name) const = 0;

    virtual bool GetBoolean(int i) const = 0;
    virtual std::uint8_t GetByte(int i) const = 0;
    virtual char16_t GetChar(int i) const = 0;
    virtual std::int16_t GetInt16(int i) const = 0;
    virtual std::int32_t GetInt32(int i) const = 0;
    virtual std::int64_t GetInt64(int i) const = 0;
    virtual float GetFloat(int i) const = 0;
    virtual double GetDouble(int i) const = 0;
    virtual long double GetDecimal(int i) const = 0;
    virtual DateTime GetDateTime(int i) const = 0;
    virtual Guid GetGuid(int i) const = 0;
    virtual std::string GetString(int i) const = 0;
    virtual std::int64_t GetBytes(int i, std::int64_t fieldOffset, std::span<std::uint8_t> buffer,
                                  std::size_t bufferOffset, std::size_t length) const = 0;
    virtual std::int64_t GetChars(int i, std::int64_t fieldOffset, std::span<char16_t> buffer,
                                  std::size_t bufferOffset, std::size_t length) const = 0;
    // The `class` keyword declares IDataReader right here: it derives from this class and so can
    // only be defined further down.
    virtual class IDataReader& GetData(int i) const = 0;
    virtual std::string GetDataTypeName(int i) const = 0;
    virtual ValueKind GetFieldType(int i) const = 0;
    virtual std::string GetName(int i) const = 0;
    virtual int GetOrdinal(std::string_view name) const = 0;
    virtual DbValue GetValue(int i) const = 0;
    // GetValue without the copy, for bulk conversions; valid until the next Read.
    virtual ValueView GetValueView(int i) const = 0;
    // The views of the current row's first columns, as many as fit; how many.
    virtual int GetValueViews(std::span<ValueView> views) const = 0;
    virtual int GetValues(std::span<DbValue> values) const = 0;
    virtual bool IsDBNull(int i) const = 0;
};

class IDataReader : public IDataRecord {
public:
    virtual int Depth() const = 0;
    virtual bool IsClosed() const = 0;
    virtual int RecordsAffected() const = 0;
    virtual void Close() = 0;
    virtual void Dispose() = 0;
    virtual SchemaTable GetSchemaTable() const = 0;
    virtual bool NextResult() = 0;
    // Needed before the first row too: a new reader has no current row until this returns true.
    virtual bool Read() = 0;

    // Row enumeration: each step calls Read() and yields the reader as the current row.
    class RowIterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = IDataRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = const IDataRecord*;
        using reference = const IDataRecord&;

        // The end iterator: a null reader, which is also what Advance leaves after the last row.
        RowIterator() = default;
        // Reads a row at once, so a second begin() on the same reader goes on with the following
        // row instead of starting over.
        explicit RowIterator(IDataReader* reader) : reader(reader) { Advance(); }
        reference operator*() const { return *reader; }
        pointer operator->() const { return reader; }
        RowIterator& operator++() {
            Advance();
            return *this;
        }
        // Returns nothing, because the row before the step is gone once Read has moved on.
        void operator++(int) { Advance(); }
        friend bool operator==(const RowIterator& a, const RowIterator& b) { return a.reader == b.reader; }

    private:
        // With two rows, begin() reads the first, one ++ the second, and the next ++ gets false
        // and clears the pointer, which ends the loop. The null test keeps Read from being called
        // again after that.
        void Advance() {
            if (reader && !reader->Read()) reader = nullptr;
        }
        IDataReader* reader = nullptr;
    };
    RowIterator begin() { return RowIterator(this); }
    RowIterator end() { return RowIterator(); }
};

}  // namespace slidekit::persistence
