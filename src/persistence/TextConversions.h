#pragma once
// Text conversions of the readers: UTF-8 to UTF-16 units, case-blind
// comparison, whole-text numbers.
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include "platform/NumberChars.h"

namespace slidekit::persistence {

// The UTF-16 units of UTF-8 text. Bytes that are not well-formed UTF-8 (an
// overlong form, an encoded surrogate, a code point past U+10FFFF, a stray or
// missing continuation byte) give one U+FFFD for each maximal ill-formed part,
// never the character they seem to spell.
std::u16string Utf8ToUtf16(std::string_view text);

// ASCII letters compared without case.
inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The whole text, blanks around it and a leading '+' allowed, as one number.
template <typename T>
bool ParseWhole(std::string_view text, T& out) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [end, ec] = slidekit::platform::FromChars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The value of a hexadecimal digit, or -1.
inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace slidekit::persistence
