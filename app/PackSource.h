#pragma once
#include <optional>
#include <string>

#include "script/GamePacker.h"

namespace slidekit::app {

// Packs a game source folder into a runnable game folder, as `slidekit pack`
// does: every template and sprite description must read, then the scripts,
// resources and seed databases are written. Throws std::runtime_error naming
// the source's first fault.
script::PackSummary PackSource(const std::string& source, const std::string& output, const std::optional<std::string>& key);

}  // namespace slidekit::app
