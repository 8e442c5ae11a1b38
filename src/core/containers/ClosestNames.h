#pragma once
// The names a mistyped name was most likely meant to be, for error messages.
#include <string>
#include <string_view>
#include <vector>

namespace slidekit::core {

// Up to `most` of `candidates` within a few edits of `asked` (letter case aside),
// nearest first; none when nothing is close.
std::vector<std::string> ClosestNames(std::string_view asked, const std::vector<std::string>& candidates,
                                      std::size_t most = 3);

// " (closest: 'A', 'B')" for the message of a missing name, or "" when none is close.
std::string ClosestNamesText(std::string_view asked, const std::vector<std::string>& candidates);

}  // namespace slidekit::core
