#pragma once
// Checks of option values shared by the commands, with messages a person reads at once.
#include <CLI/CLI.hpp>

#include <charconv>
#include <string>

namespace slidekit::app {

// A whole number of at least `min` ("--frames: must be at least 1, got 0").
inline CLI::Validator AtLeast(long long min) {
    return CLI::Validator(
        [min](std::string& text) -> std::string {
            long long value = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec == std::errc::result_out_of_range) return "'" + text + "' is too large";
            if (ec != std::errc() || end != text.data() + text.size()) return "'" + text + "' is not a whole number";
            if (value < min) return "must be at least " + std::to_string(min) + ", got " + text;
            return {};
        },
        "INT>=" + std::to_string(min));
}

}  // namespace slidekit::app
