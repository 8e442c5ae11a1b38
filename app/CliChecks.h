#pragma once
// Checks of option values shared by the commands, with messages a person reads at once.
#include <CLI/CLI.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include "platform/NumberChars.h"

namespace slidekit::app {

// A whole number of at least `min` ("--frames: must be at least 1, got 0").
inline CLI::Validator AtLeast(long long min) {
    return CLI::Validator(
        [min](std::string& text) -> std::string {
            long long value = 0;
            auto [end, ec] = slidekit::platform::FromChars(text.data(), text.data() + text.size(), value);
            if (ec == std::errc::result_out_of_range) return "'" + text + "' is too large";
            if (ec != std::errc() || end != text.data() + text.size()) return "'" + text + "' is not a whole number";
            if (value < min) return "must be at least " + std::to_string(min) + ", got " + text;
            return {};
        },
        "INT>=" + std::to_string(min));
}

// "WxH", whole pixels from 1 to 16384 ("1080x1920").
inline bool ParseScreenSize(const std::string& text, std::array<int, 2>& size) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    for (int i = 0; i < 2; ++i) {
        const char* begin = text.data() + (i == 0 ? 0 : x + 1);
        const char* end = text.data() + (i == 0 ? x : text.size());
        auto [stop, ec] = slidekit::platform::FromChars(begin, end, size[static_cast<size_t>(i)]);
        if (ec != std::errc() || stop != end || size[static_cast<size_t>(i)] < 1 || size[static_cast<size_t>(i)] > 16384)
            return false;
    }
    return true;
}

// "X,Y,W,H": four numbers, X and Y at least 0, W and H above 0.
inline bool ParseSafeArea(const std::string& text, std::array<float, 4>& area) {
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        size_t comma = i < 3 ? text.find(',', at) : text.size();
        if (comma == std::string::npos) return false;
        auto [stop, ec] = slidekit::platform::FromChars(text.data() + at, text.data() + comma, area[static_cast<size_t>(i)]);
        if (ec != std::errc() || stop != text.data() + comma || !std::isfinite(area[static_cast<size_t>(i)]))
            return false;
        at = comma + 1;
    }
    return area[0] >= 0 && area[1] >= 0 && area[2] > 0 && area[3] > 0;
}

}  // namespace slidekit::app
