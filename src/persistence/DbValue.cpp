/*
 * Renders a database value as readable text; streaming puts the kind's name around that text, so
 * the integer 5 prints as INTEGER(5).
 */
#include "persistence/DbValue.h"
#include "platform/NumberChars.h"

#include <charconv>
#include <cstdio>
#include <ostream>

namespace slidekit::persistence {

std::string DbValue::ToDisplayText() const {
    switch (Kind()) {
        case ValueKind::Null:
            return "NULL";
        case ValueKind::Integer:
            return std::to_string(Integer());
        case ValueKind::Real: {
            char buffer[32];
            auto result = slidekit::platform::ToChars(buffer, buffer + sizeof buffer, Real());
            // The string ends at result.ptr, so the buffer needs no terminating zero.
            return std::string(buffer, result.ptr);
        }
        case ValueKind::Text:
            // Returned without quotes or escaping: the text NULL looks like a null here, and only
            // the kind name tells them apart.
            return Text();
        case ValueKind::Blob: {
            std::string out = "X'";
            // Two digits plus snprintf's terminating zero; byte 10 becomes 0A, and an empty blob
            // gives X''.
            char hex[3];
            for (std::uint8_t b : Bytes()) {
                std::snprintf(hex, sizeof hex, "%02X", b);
                out += hex;
            }
            return out + "'";
        }
    }
    return {};
}

const char* ValueKindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::Null: return "NULL";
        case ValueKind::Integer: return "INTEGER";
        case ValueKind::Real: return "REAL";
        case ValueKind::Text: return "TEXT";
        case ValueKind::Blob: return "BLOB";
    }
    return "?";
}

std::ostream& operator<<(std::ostream& out, const DbValue& value) {
    return out << ValueKindName(value.Kind()) << "(" << value.ToDisplayText() << ")";
}

}  // namespace slidekit::persistence
