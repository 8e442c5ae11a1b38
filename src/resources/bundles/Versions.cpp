/*
 * Keeps a path-to-version table in memory and mirrors it to a text file in the update folder. Get
 * and Set both go through Current, which reloads the table when the file's path has changed, and
 * Set then writes all storable entries back. Entries that do not fit the line format live in a
 * second map that is never written. The table is one static object without a lock.
 */
#include "resources/bundles/Versions.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/DataFolders.h"
#include "platform/LogConsole.h"
#include "resources/bundles/Utility.h"

namespace slidekit::resources {

namespace {

struct Record {
    std::string loadedFrom;  // the file the entries came from; empty before the first use
    std::map<std::string, std::string> entries;
    std::map<std::string, std::string> memoryOnly;  // entries the file cannot hold
};

Record& TheRecord() {
    static Record record;
    return record;
}

// A line is split at its first "=", so the key may not hold one but the value may. Line breaks
// would cut an entry in two, and an empty key is refused as well.
bool Storable(const std::string& key, const std::string& value) {
    auto breaks = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    return !key.empty() && key.find('=') == std::string::npos && !breaks(key) && !breaks(value);
}

// The record of the running game's update folder, read when the folder changed.
Record& Current() {
    Record& record = TheRecord();
    const std::string file = Versions::FilePath();
    // The file path is never empty, so the first use always reads. A missing file leaves an empty
    // table that is not read again until the path changes or Reset is called.
    if (record.loadedFrom == file) return record;
    // This also drops the memory-only entries, which belonged to the previous folder.
    record = Record{file, {}, {}};
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto equals = line.find('=');
        if (line.empty() || equals == std::string::npos) continue;
        // The line "a.pack=4=2" gives the key "a.pack" and the version "4=2".
        record.entries[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return record;
}

}  // namespace

std::string Versions::UpdateFolder() {
    // The bundle loader's update folder: a bundle downloaded here is the one it loads.
    return Utility::updatePath();
}

std::string Versions::FilePath() { return UpdateFolder() + "download.txt"; }

std::optional<std::string> Versions::Get(const std::string& key) {
    Record& record = Current();
    if (auto it = record.memoryOnly.find(key); it != record.memoryOnly.end()) return it->second;
    if (auto it = record.entries.find(key); it != record.entries.end()) return it->second;
    return std::nullopt;
}

void Versions::Set(const std::string& key, const std::string& value) {
    Record& record = Current();
    if (!Storable(key, value)) {
        // The older entry must go, or the file would still offer a version that no longer holds
        // after a restart. A key is thus in one map at most.
        record.entries.erase(key);
        record.memoryOnly[key] = value;
        platform::Log::Warning("download versions: the entry for '" + key +
                               "' cannot be written as a line of " + record.loadedFrom + "; kept for this run only");
    } else {
        record.memoryOnly.erase(key);
        record.entries[key] = value;
    }
    std::ostringstream text;
    for (const auto& [path, version] : record.entries) text << path << '=' << version << '\n';
    try {
        std::filesystem::create_directories(std::filesystem::path(record.loadedFrom).parent_path());
        // A failed save only logs; the new version is still in memory, and the next Set tries to
        // write everything again.
        platform::ReplaceFileAtomically(record.loadedFrom, text.str());
    } catch (const std::exception& e) {
        platform::Log::Warning("download versions: cannot save " + record.loadedFrom + ": " + e.what());
    }
}

void Versions::Reset() { TheRecord() = Record{}; }

}  // namespace slidekit::resources
