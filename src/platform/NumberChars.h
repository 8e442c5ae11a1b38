#pragma once
// Numbers to text and back exactly as std::to_chars and std::from_chars give
// them (the shortest text that reads back as the same floating-point value).
// The browser toolchain's C++ library lacks the floating-point overloads;
// there the same texts come from fmt's shortest-digits search and the reading
// from fast_float. Elsewhere these are the standard library's own.
#include <charconv>
#include <type_traits>

#ifdef __EMSCRIPTEN__
#include <cmath>
#include <fast_float/fast_float.h>
#endif

namespace slidekit::platform {

// The shortest round-trip text of a floating-point value in the standard
// library's layouts: Plain (fixed or scientific, whichever is shorter, a tie
// going to fixed), Fixed or Scientific. What ToChars gives in the browser;
// built everywhere so that it is checked against the standard library.
enum class CharsLayout { Plain, Fixed, Scientific };
std::to_chars_result ShortestChars(char* first, char* last, double value, CharsLayout layout);
std::to_chars_result ShortestChars(char* first, char* last, float value, CharsLayout layout);

#ifdef __EMSCRIPTEN__
inline std::to_chars_result ToChars(char* first, char* last, double value) {
    return ShortestChars(first, last, value, CharsLayout::Plain);
}
inline std::to_chars_result ToChars(char* first, char* last, float value) {
    return ShortestChars(first, last, value, CharsLayout::Plain);
}
// Fixed or scientific only.
inline std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format) {
    return ShortestChars(first, last, value,
                         format == std::chars_format::fixed ? CharsLayout::Fixed : CharsLayout::Scientific);
}
template <typename T>
    requires std::is_integral_v<T>
std::to_chars_result ToChars(char* first, char* last, T value) {
    return std::to_chars(first, last, value);
}

// Out of range (too large, or too small to be told from zero) reads as
// std::from_chars reports it: an error, and the value untouched.
template <typename T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    if constexpr (std::is_floating_point_v<T>) {
        T read{};
        auto result = fast_float::from_chars(first, last, read);
        if (result.ec != std::errc()) return {result.ptr, result.ec};
        bool nonzeroDigit = false;
        for (const char* p = first; p != result.ptr && *p != 'e' && *p != 'E'; ++p)
            nonzeroDigit = nonzeroDigit || (*p >= '1' && *p <= '9');
        const bool wordInf = (*first == '-' ? first + 1 : first) != result.ptr &&
                             ((*(*first == '-' ? first + 1 : first)) | 0x20) == 'i';
        if ((std::isinf(read) && !wordInf) || (read == 0 && nonzeroDigit))
            return {result.ptr, std::errc::result_out_of_range};
        value = read;
        return {result.ptr, std::errc()};
    } else {
        return std::from_chars(first, last, value);
    }
}
#else
template <typename... Args>
std::to_chars_result ToChars(char* first, char* last, Args... args) {
    return std::to_chars(first, last, args...);
}
template <typename T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    return std::from_chars(first, last, value);
}
#endif

}  // namespace slidekit::platform
