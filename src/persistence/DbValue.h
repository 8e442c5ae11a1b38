#pragma once
// One value read from or bound to a database: SQL NULL, a 64-bit integer, a
// double, UTF-8 text or a blob. NULL is a value of its own, never "missing".
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace slidekit::persistence {

using Blob = std::vector<std::uint8_t>;

// The storage classes of SQLite, which are also the kinds a column value can have.
enum class ValueKind { Null, Integer, Real, Text, Blob };

class DbValue {
public:
    DbValue() = default;  // SQL NULL
    template <std::integral T>
    DbValue(T v) : value(static_cast<std::int64_t>(v)) {}
    DbValue(double v) : value(v) {}
    DbValue(float v) : value(static_cast<double>(v)) {}
    DbValue(std::string v) : value(std::move(v)) {}
    DbValue(std::string_view v) : value(std::string(v)) {}
    DbValue(const char* v) : value(std::string(v)) {}
    DbValue(Blob v) : value(std::move(v)) {}

    ValueKind Kind() const { return static_cast<ValueKind>(value.index()); }
    bool IsNull() const { return Kind() == ValueKind::Null; }

    // The stored value of that exact kind; throws std::bad_variant_access otherwise.
    std::int64_t Integer() const { return std::get<std::int64_t>(value); }
    double Real() const { return std::get<double>(value); }
    const std::string& Text() const { return std::get<std::string>(value); }
    const Blob& Bytes() const { return std::get<Blob>(value); }

    // For messages and logs: NULL as "NULL", numbers in their shortest form,
    // text as it is, blobs as X'hex'.
    std::string ToDisplayText() const;

    friend bool operator==(const DbValue&, const DbValue&) = default;

private:
    std::variant<std::monostate, std::int64_t, double, std::string, Blob> value;
};

// One value of a reader's current row as the database holds it, without a copy:
// `bytes` views the text or blob and is valid until the reader moves or closes.
struct ValueView {
    ValueKind kind = ValueKind::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view bytes;
};

const char* ValueKindName(ValueKind kind);
// Kind and display text, for test output and diagnostics.
std::ostream& operator<<(std::ostream& out, const DbValue& value);

}  // namespace slidekit::persistence
