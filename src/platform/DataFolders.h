#pragma once
// The data folders of the running game and safe file replacement.
//  - packaged data folder: the game's StreamingAssets/, shipped with it, read-only;
//  - writable data folder: per game, under the user's data directory unless the
//    program was given another (slidekit run --data-dir).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace slidekit::platform {

// ApplicationInfo's streaming-assets path.
std::string PackagedDataFolder();

// ApplicationInfo's persistent data path; when that is empty, the default folder
// for the game's identifier (stored back). The folder is created when missing;
// failing to create it throws std::filesystem::filesystem_error.
std::string WritableDataFolder();

// $XDG_DATA_HOME/slidekit/<identifier>, or ~/.local/share/slidekit/<identifier>.
// Characters of the identifier outside [A-Za-z0-9._-] become '_', so that it is
// one folder name and never a path.
std::string DefaultWritableDataFolder(std::string_view identifier);

// Empties the writable data folder `folder`, so that the game starts as on its
// first install. Links are removed, never followed. Refused, with nothing
// removed, by a std::runtime_error naming the reason: when a link below the
// folder leads outside it, or when the folder holds one of `kept` (the game
// folder, the current folder, the home folder), so a mistaken --data-dir cannot
// take them. A missing folder is nothing to do.
void EmptyDataFolder(const std::string& folder, const std::vector<std::string>& kept);

// Writes `bytes` to a new file in the folder of `path`, flushes it to disk and
// renames it over `path`: readers see the old file or the whole new one, never
// a part. On failure no temporary file is left and std::system_error is thrown.
// A success also removes the temporary files of `path` that earlier writers
// killed mid-write left behind (never one a live writer is still filling).
// FileFlush::None leaves out the flushes (a file the run can make again, such as
// a screenshot): still whole or absent for readers, only not safe from a power cut.
enum class FileFlush { ToDisk, None };
void ReplaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                           FileFlush flush = FileFlush::ToDisk);
void ReplaceFileAtomically(const std::string& path, std::string_view text);

// The SHA-256 of `bytes` in lower-case hex: the identity of a file's content.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace slidekit::platform
