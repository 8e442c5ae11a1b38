/*
 * Turns a float or double into the shortest text that reads back as the same value. Shortest
 * treats nan, inf and zero apart, takes the digits of other values from fmt's dragonbox search,
 * strips their trailing zeros and hands them on. WriteDecimal then builds the fixed text, the
 * scientific text or both, picks one by layout and copies it into the caller's buffer, with no
 * terminator added.
 */
#include "platform/NumberChars.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <fmt/format.h>

namespace slidekit::platform {

namespace {

// Writes `digits` x 10^exponent (digits without leading zeros) in `layout`.
// A fixed text of a value past the shortest digits' last place (digits
// followed by zeros) shows the value's own integer digits instead: as long,
// and nearer (`magnitude` is the value without its sign).
std::to_chars_result WriteDecimal(char* first, char* last, bool negative, const std::string& digits, int exponent,
                                  CharsLayout layout, double magnitude) {
    const int count = static_cast<int>(digits.size());
    // Digits 125 with exponent -2 give point = 1: fixed is 1.25 and scientific is 1.25e+00.
    const int point = exponent + count;  // digits before the decimal point
    std::string fixed, scientific;
    if (layout != CharsLayout::Scientific) {
        if (point <= 0) fixed = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
        else if (exponent > 0) fixed = fmt::format("{:.0f}", magnitude);
        else if (exponent == 0) fixed = digits;
        else fixed = digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    }
    if (layout != CharsLayout::Fixed) {
        const int sciExponent = point - 1;
        scientific = digits.substr(0, 1);
        if (count > 1) scientific += "." + digits.substr(1);
        const int magnitude = std::abs(sciExponent);
        scientific += sciExponent < 0 ? "e-" : "e+";
        if (magnitude < 10) scientific += '0';
        scientific += std::to_string(magnitude);
    }
    const std::string* chosen = &fixed;
    // The strict < keeps fixed on a tie: 10000 and 1e+04 are both five characters, so 10000 stays,
    // while 100000 becomes 1e+05.
    if (layout == CharsLayout::Scientific || (layout == CharsLayout::Plain && scientific.size() < fixed.size()))
        chosen = &scientific;
    const std::size_t size = chosen->size() + (negative ? 1 : 0);
    // Checked before the first byte is written, so a buffer that is too short is left untouched.
    if (static_cast<std::size_t>(last - first) < size) return {last, std::errc::value_too_large};
    if (negative) *first++ = '-';
    std::memcpy(first, chosen->data(), chosen->size());
    return {first + chosen->size(), std::errc()};
}

template <typename T>
std::to_chars_result Shortest(char* first, char* last, T value, CharsLayout layout) {
    // signbit, unlike value < 0, also sees the sign of -0.0 and of a NaN.
    const bool negative = std::signbit(value);
    const char* word = nullptr;
    if (std::isnan(value)) word = "nan";
    else if (std::isinf(value)) word = "inf";
    if (word) {
        const std::size_t size = 3 + (negative ? 1 : 0);
        if (static_cast<std::size_t>(last - first) < size) return {last, std::errc::value_too_large};
        if (negative) *first++ = '-';
        std::memcpy(first, word, 3);
        return {first + 3, std::errc()};
    }
    if (value == 0) return WriteDecimal(first, last, negative, "0", 0, layout, 0.0);
    auto decimal = fmt::detail::dragonbox::to_decimal(std::fabs(value));
    std::string digits = std::to_string(decimal.significand);
    int exponent = decimal.exponent;
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    // Widening a float to double is exact, so the integer digits printed for large values are the
    // float's own.
    return WriteDecimal(first, last, negative, digits, exponent, layout, std::fabs(static_cast<double>(value)));
}

}  // namespace

std::to_chars_result ShortestChars(char* first, char* last, double value, CharsLayout layout) {
    return Shortest(first, last, value, layout);
}
std::to_chars_result ShortestChars(char* first, char* last, float value, CharsLayout layout) {
    return Shortest(first, last, value, layout);
}

}  // namespace slidekit::platform
