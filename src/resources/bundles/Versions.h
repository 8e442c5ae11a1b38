#pragma once
// The version last recorded for each downloaded file, keyed by its local path:
// a partial file may be continued only by a download of the same version.
// The record is kept in "download.txt" in the update folder (the writable data
// folder's AssetBundles/<platform>/), one "path=version" line per file, so a
// restarted game resumes what an earlier run began. It is read when first used
// and read again when the update folder changes (another game, another data
// folder); every Set rewrites it whole, atomically. Main thread only.
#include <optional>
#include <string>

namespace slidekit::resources {

class Versions {
public:
    // The recorded version, or none.
    static std::optional<std::string> Get(const std::string& key);
    // Records or replaces the version and saves the record. A path or version that
    // the line format cannot hold (a line break, or "=" in the path) is kept in
    // memory only; a record that cannot be written logs a warning and stays in memory.
    static void Set(const std::string& key, const std::string& value);
    // The update folder of the running game, with a trailing "/".
    static std::string UpdateFolder();
    // The record's file for the running game.
    static std::string FilePath();
    // Forgets the in-memory record; the next use reads the file again.
    static void Reset();
};

}  // namespace slidekit::resources
