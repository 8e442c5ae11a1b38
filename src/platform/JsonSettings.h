#pragma once
// Reading the simulated SDKs' settings files: strict JSON where an unknown key,
// a wrong type or a negative count names the file and the key. Include it in
// .cpp files only.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace slidekit::platform::settings {

using Json = nlohmann::json;

// Parses a settings file's text, which must be one object.
inline Json ParseObject(const std::string& text, const std::string& origin) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::exception& e) {  // a syntax error, or a number too large for a double
        throw std::runtime_error(origin + ": not valid JSON: " + e.what());
    }
    if (!root.is_object()) throw std::runtime_error(origin + ": the settings must be a JSON object");
    return root;
}

// Refuses every key of `object` that is not in `known`.
inline void OnlyKeys(const Json& object, std::initializer_list<std::string_view> known, const std::string& where) {
    if (!object.is_object()) throw std::runtime_error(where + " must be an object");
    for (const auto& [key, value] : object.items())
        if (std::find(known.begin(), known.end(), key) == known.end())
            throw std::runtime_error(where + ": unknown setting '" + key + "'");
}

// Reads `key` of `object` into `out` when present; a wrong type names the key.
template <typename T>
void Read(const Json& object, const char* key, T& out, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        // A fraction or a number past T's range would be cut silently (or worse).
        const bool fits = it->is_number_integer() &&
                          (it->is_number_unsigned()
                               ? it->template get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                               : it->template get<std::int64_t>() >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                                     it->template get<std::int64_t>() <= static_cast<std::int64_t>(std::numeric_limits<T>::max()));
        if (it->is_number() && !fits)
            throw std::runtime_error(where + ": '" + key + "' must be a whole number in range");
    } else if constexpr (std::is_floating_point_v<T>) {
        if (it->is_number_float() && !(std::abs(it->template get<double>()) <= std::numeric_limits<T>::max()))
            throw std::runtime_error(where + ": '" + key + "' is out of range");
    }
    try {
        out = it->template get<T>();
    } catch (const Json::exception&) {
        throw std::runtime_error(where + ": '" + key + "' has the wrong type (" + it->type_name() + ")");
    }
}

// As Read; null empties `out`.
template <typename T>
void ReadOptional(const Json& object, const char* key, std::optional<T>& out, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (it->is_null()) {
        out.reset();
        return;
    }
    T value{};
    Read(object, key, value, where);
    out = value;
}

inline void NonNegative(int value, const char* key, const std::string& where) {
    if (value < 0) throw std::runtime_error(where + ": '" + std::string(key) + "' must not be negative");
}

}  // namespace slidekit::platform::settings
