#pragma once
// Notices that something under a folder changed: a file added, removed, or
// written (its modification time or size differs). Polled: each Changed()
// walks the folder once, which is cheap for a game's source (a few hundred
// files) and needs no file-system notification support.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace slidekit::platform {

class FolderWatcher {
public:
    // Takes the folder as it is now.
    explicit FolderWatcher(std::filesystem::path folder);

    // The path (relative to the folder) of a file that changed since the last
    // look, and the folder as it is now becomes the new state; none when nothing did.
    std::optional<std::string> Changed();

private:
    struct Stamp {
        std::int64_t modified = 0;
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    std::map<std::string, Stamp> Look() const;

    std::filesystem::path folder;
    std::map<std::string, Stamp> files;
};

}  // namespace slidekit::platform
