/*
 * Detects changes in a folder tree by polling: each call to Changed takes a fresh snapshot of
 * times and sizes and compares it with the last.
 */
#include "platform/FolderWatcher.h"

namespace slidekit::platform {

// Look() reads the folder member, so that member must be initialised before files. Files present
// now form the baseline and are not reported.
FolderWatcher::FolderWatcher(std::filesystem::path folder) : folder(std::move(folder)), files(Look()) {}

std::map<std::string, FolderWatcher::Stamp> FolderWatcher::Look() const {
    namespace fs = std::filesystem;
    std::map<std::string, Stamp> found;
    std::error_code ec;
    // A file that vanishes while the walk goes on is simply not seen this time.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError)) continue;
        Stamp stamp;
        stamp.modified = it->last_write_time(fileError).time_since_epoch().count();
        stamp.size = it->file_size(fileError);
        if (fileError) continue;
        found[fs::relative(it->path(), folder, fileError).generic_string()] = stamp;
    }
    return found;
}

// Reports one path at most: the first new or altered file in path order, otherwise the first that
// has gone.
std::optional<std::string> FolderWatcher::Changed() {
    auto now = Look();
    std::optional<std::string> changed;
    for (const auto& [path, stamp] : now) {
        auto was = files.find(path);
        if (was == files.end() || !(was->second == stamp)) {
            changed = path;
            break;
        }
    }
    if (!changed)
        for (const auto& [path, stamp] : files)
            if (!now.count(path)) {
                changed = path;
                break;
            }
    // The whole snapshot is replaced, so several changes between two calls yield a single report.
    files = std::move(now);
    return changed;
}

}  // namespace slidekit::platform
