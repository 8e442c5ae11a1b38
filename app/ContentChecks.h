#pragma once
// What `pack` and `tree` read of a game's resources without running it.
#include <filesystem>
#include <string>

namespace slidekit::app {

// Registers the component kinds the program knows beyond the platform's own, so
// templates that use them read.
void RegisterComponentKinds();

// Reads every template and sprite description below `resources`; the first that
// does not read raises its error (std::runtime_error, naming the file).
void CheckTemplatesAndSprites(const std::filesystem::path& resources);

}  // namespace slidekit::app
