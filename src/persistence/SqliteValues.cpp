// The typed getters of the reader: how a stored value converts to what the
// caller asks for, and the error that names the column when it cannot.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "persistence/Sqlite.h"
#include "persistence/TextConversions.h"

namespace slidekit::persistence {

namespace {

// "YYYY-MM-DD", optionally followed by " HH:MM[:SS[.fff]]" (or 'T' for the blank) and 'Z'.
bool ParseDateTime(const std::string& text, DateTime& out) {
    using namespace std::chrono;
    // %n stores how many characters were read, and only once the fields before it have matched.
    // "2024-03-05" leaves consumed at 10, where the clock part would begin.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &consumed) != 3) return false;
    year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // The scan takes any digits; this refuses days the calendar lacks, such as 2023-02-30.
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
            // The negated range test also refuses NaN, which %lf can read. Seconds from 60 to just
            // under 61 pass, so a leap second is accepted and runs into the next minute.
            if (std::sscanf(clock.c_str() + used + 1, "%lf%n", &seconds, &more) != 1 || !(seconds >= 0 && seconds < 61))
                return false;
            after.remove_prefix(1 + static_cast<std::size_t>(more));
        }
        // Z is accepted only after a clock time. An offset such as +02:00 stays in the remainder
        // and makes the whole text invalid.
        if (!after.empty() && (after == "Z" || after == "z")) after = {};
        if (!after.empty()) return false;
        // 12:30:15.25 gives 45015250000 microseconds. Rounding keeps a fraction that binary cannot
        // hold exactly from coming out one microsecond short.
        time = hours(h) + minutes(mi) + microseconds(std::llround(seconds * 1e6));
    } else if (!rest.empty()) {
        return false;
    }
    out = DateTime(sys_days(date).time_since_epoch() + time);
    return true;
}

}  // namespace

// Writes the bytes in stored order, without swapping any group, as lower-case hex with dashes in
// the 8-4-4-4-12 pattern. GetGuid reads this form back to the same bytes.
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

namespace {
// Shared failure exit of the getters. Because it never returns, a getter can end in a call to it
// without a return value. NULL is named without quotes, which tells it apart from a text that
// reads NULL.
[[noreturn]] void Mismatch(const char* operation, int i, const DbValue& value, const char* wanted) {
    throw SqliteError(SQLITE_MISMATCH, std::string(operation) + ": column " + std::to_string(i) + " holds " +
                                           (value.IsNull() ? std::string("NULL")
                                                           : std::string(ValueKindName(value.Kind())) + " '" +
                                                                 value.ToDisplayText() + "'") +
                                           ", which is not " + wanted);
}

// Converts without losing anything or fails: a REAL must be whole, a text must parse, and NULL and
// blobs are refused. The range check comes last for all kinds, so callers may narrow the result;
// for GetByte, 255 passes and 256 throws.
std::int64_t ToInteger(const char* operation, int i, const DbValue& v, std::int64_t low, std::int64_t high,
                       const char* wanted) {
    std::int64_t result = 0;
    switch (v.Kind()) {
        case ValueKind::Integer: result = v.Integer(); break;
        case ValueKind::Real: {
            double d = v.Real();
            // 2.5 fails the trunc test and NaN fails every comparison, hence the negated form. The
            // upper bound is exclusive because the constant rounds to 2^63, one more than an int64
            // can hold, while -2^63 still fits.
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
        // Integers beyond 2^53 in magnitude may round: 9007199254740993 comes back as
        // 9007199254740992.
        case ValueKind::Integer: return static_cast<double>(v.Integer());
        case ValueKind::Real: return v.Real();
        case ValueKind::Text:
            if (!ParseWhole(v.Text(), result)) Mismatch(operation, i, v, wanted);
            return result;
        default: Mismatch(operation, i, v, wanted);
    }
}
}  // namespace

// Numbers count as true when nonzero, but text must be one of four words: the integer 2 is true,
// while the text "2" joins NULL and blobs in the mismatch.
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
        // The whole text must have been consumed. The empty check is needed because strtold stops
        // at once on "", where *end is already the terminator, and would pass it off as 0. Refused
        // text goes on to ToReal.
        if (!v.Text().empty() && end && *end == '\0') return result;
    }
    return ToReal("GetDecimal", i, v, "a decimal number");
}

// A blob's bytes are copied unchanged, with no check of their encoding. NULL throws instead of
// becoming an empty string, so callers must test for it first.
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

// Text gives its first UTF-16 unit, an integer is taken as the unit itself: the text "65" yields
// '6', the integer 65 yields 'A'. Empty text ends in the mismatch.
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

// Chooses the reading by stored kind, and each value that cannot be read or would overflow leaves
// the switch for the mismatch at the end.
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
            // 2440587.5 is the Julian day of 1970-01-01 00:00, and a day has 86400e6 microseconds.
            // So 2440588.5 gives 86400000000, which is 1970-01-02.
            double since = (v.Real() - 2440587.5) * 86400e6;
            // The limit lies just below the int64 maximum of about 9.223e18, so llround cannot
            // overflow.
            if (std::isfinite(since) && std::fabs(since) < 9.2e18) return DateTime(microseconds(std::llround(since)));
            break;
        }
        default: break;
    }
    Mismatch("GetDateTime", i, v, "a date and time");
}

// Accepts a blob of exactly 16 bytes, or text with 32 hex digits that may be plain, dashed or
// dashed inside braces.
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
            // These are the dash positions after 8, 4, 4 and 4 digits. Dropping four dashes from
            // 36 characters leaves the 32 digits tested below; text of another length keeps its
            // dashes and fails there.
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
                // A bad digit may store a meaningless byte here, but ok is then false and the guid
                // is not returned. "7f" gives 7 * 16 + 15 = 127.
                guid.bytes[k] = static_cast<std::uint8_t>(high * 16 + low);
            }
            if (ok) return guid;
        }
    }
    Mismatch("GetGuid", i, v, "a GUID");
}

namespace {
// Common part of GetBytes and GetChars, with offsets and lengths counted in elements of the
// source. An empty buffer asks for the total size, and the offsets are then ignored.
template <typename Unit, typename Source>
std::int64_t CopyRange(const Source& source, std::int64_t fieldOffset, std::span<Unit> buffer, std::size_t bufferOffset,
                       std::size_t length) {
    if (buffer.empty()) return static_cast<std::int64_t>(source.size());
    if (fieldOffset < 0 || bufferOffset > buffer.size())
        throw SqliteError(SQLITE_RANGE, "GetBytes/GetChars: offset out of range");
    auto from = static_cast<std::size_t>(fieldOffset);
    // Reading at or past the end returns 0, which lets a caller fetch chunks until nothing comes
    // back.
    if (from >= source.size()) return 0;
    // The smallest of request, remaining source and remaining buffer wins: with 10 elements,
    // fieldOffset 8, a buffer of 4, bufferOffset 1 and length 4, it is min(4, 2, 3) = 2.
    std::size_t count = std::min({length, source.size() - from, buffer.size() - bufferOffset});
    std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(from), count,
                buffer.begin() + static_cast<std::ptrdiff_t>(bufferOffset));
    return static_cast<std::int64_t>(count);
}
}  // namespace

std::int64_t SqliteStatementReader::GetBytes(int i, std::int64_t fieldOffset, std::span<std::uint8_t> buffer,
                                             std::size_t bufferOffset, std::size_t length) const {
    // Read in place: a large blob fetched in chunks is not copied whole per chunk.
    ValueView v = GetValueView(i);
    if (v.kind == ValueKind::Blob || v.kind == ValueKind::Text)
        return CopyRange(v.bytes, fieldOffset, buffer, bufferOffset, length);
    // Only the failing path fetches the DbValue, which the message needs to show the value.
    Mismatch("GetBytes", i, Current("GetBytes", i), "a blob");
}

// Offsets count UTF-16 units, not stored bytes, so the text is converted in full before the range
// is cut from it.
std::int64_t SqliteStatementReader::GetChars(int i, std::int64_t fieldOffset, std::span<char16_t> buffer,
                                             std::size_t bufferOffset, std::size_t length) const {
    const DbValue& v = Current("GetChars", i);
    if (v.Kind() != ValueKind::Text) Mismatch("GetChars", i, v, "text");
    return CopyRange(Utf8ToUtf16(v.Text()), fieldOffset, buffer, bufferOffset, length);
}

}  // namespace slidekit::persistence
