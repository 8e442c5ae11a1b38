/*
 * Finds the game's data folders, empties the writable one on request, and replaces files so that
 * readers never see half of one. The folder functions read ApplicationInfo, and WritableDataFolder
 * also writes its choice back there. File replacement goes through a locked temporary file beside
 * the target, which is filled, optionally flushed, closed and renamed, in that order; leftovers of
 * dead writers are swept only after success.
 */
#include "platform/DataFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <openssl/evp.h>

#include "platform/ApplicationInfo.h"

namespace slidekit::platform {

namespace fs = std::filesystem;

std::string PackagedDataFolder() { return ApplicationInfo::Current().streamingAssetsPath; }

std::string DefaultWritableDataFolder(std::string_view identifier) {
    std::string folderName;
    // Works byte by byte: "my game/1" becomes "my_game_1", and a UTF-8 character of two bytes
    // becomes two underscores.
    for (char c : identifier) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '_' || c == '-';
        folderName += plain ? c : '_';
    }
    // Dots pass the filter above, so "." and ".." have to be caught here: they would name the
    // shared slidekit folder or its parent. An empty name would also give the shared folder.
    if (folderName.empty() || folderName == "." || folderName == "..") folderName = "game";

    fs::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute path counts; an empty or relative value falls through to HOME.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : ".") / ".local" / "share";
    }
    return (base / "slidekit" / folderName).string();
}

std::string WritableDataFolder() {
    auto& info = ApplicationInfo::Current();
    // Once stored, the path no longer follows later changes to the identifier or the environment.
    if (info.persistentDataPath.empty()) info.persistentDataPath = DefaultWritableDataFolder(info.identifier);
    // Runs on each call, so a folder deleted in the meantime is made again.
    fs::create_directories(info.persistentDataPath);
    return info.persistentDataPath;
}

namespace {
// Whether `path` is `folder` or below it; both absolute and normal.
bool IsWithin(const fs::path& path, const fs::path& folder) {
    // Compares whole path elements, not characters, so /data/game2 is not taken to be inside
    // /data/game.
    auto [end, rest] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    // A trailing separator of `folder` leaves an empty last element.
    return end == folder.end() || (std::next(end) == folder.end() && end->empty());
}
}  // namespace

void EmptyDataFolder(const std::string& folder, const std::vector<std::string>& kept) {
    std::error_code ec;
    // symlink_status does not follow a link, so a dangling link counts as present and canonical
    // then throws for it.
    if (!fs::exists(fs::symlink_status(folder, ec))) return;
    // Resolves links in the folder's own path, as IsWithin needs real paths on both sides. If the
    // folder is itself a link, the contents of its target are emptied.
    const fs::path root = fs::canonical(folder);
    for (const auto& path : kept) {
        if (path.empty()) continue;
        const fs::path keep = fs::weakly_canonical(path, ec);
        if (!ec && IsWithin(keep, root))
            throw std::runtime_error("the data folder '" + folder + "' holds '" + path + "'; nothing was removed");
    }
    // Removal waits until the whole tree has been checked; deleting during the walk could leave
    // the folder half emptied when a later link is refused.
    std::vector<fs::path> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // Only the top level is collected, since remove_all takes everything below each entry.
        if (it.depth() == 0) entries.push_back(it->path());
        if (!it->is_symlink()) continue;
        // The walk does not descend into linked folders, so only the link's target is checked. A
        // link that cannot be resolved is refused as well.
        const fs::path target = fs::weakly_canonical(it->path(), ec);
        if (ec || !IsWithin(target, root))
            throw std::runtime_error("'" + it->path().string() + "' leads outside the data folder '" + folder +
                                     "'; nothing was removed");
    }
    for (const auto& entry : entries) fs::remove_all(entry);
}

namespace {
// Takes the error as a number because cleanup calls such as unlink may overwrite errno before the
// throw.
[[noreturn]] void Fail(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

// Makes the rename itself durable.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: by now the new file is already in place, so a failure here is not reported.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Temporary files of `target` whose writer is gone: a writer holds a lock on its own
// until it renames it, so a file that can be locked was left by a process that died.
void RemoveAbandonedTemporaries(const fs::path& folder, const std::string& prefix) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder.empty() ? fs::path(".") : folder, ec)) {
        std::string name = entry.path().filename().string();
        // Six is the number of characters mkstemp fills in. For "save.db" the prefix
        // ".save.db.tmp-" has 13 characters, so only names of 19 match.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps a named pipe from
        // blocking it.
        int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(entry.path().c_str());
        ::close(fd);
    }
}
}  // namespace

void ReplaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, FileFlush flush) {
    fs::path target(path);
    fs::path folder = target.parent_path();
    std::string prefix = "." + target.filename().string() + ".tmp-";
    // The temporary file shares the target's folder because rename cannot move a file between file
    // systems.
    std::string pattern = (folder / (prefix + "XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) Fail(errno, "cannot create a temporary file beside '" + path + "'");
    // Held until the file is renamed or closed: marks it as in use for RemoveAbandonedTemporaries.
    ::flock(fd, LOCK_EX);

    auto abandon = [&](int error, const std::string& what) {
        ::close(fd);
        ::unlink(pattern.c_str());
        Fail(error, what);
    };
    std::size_t written = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // A return of zero sets no errno, so EIO stands in for it; carrying on could loop forever.
        if (n <= 0) abandon(n < 0 ? errno : EIO, "cannot write '" + path + "'");
        written += static_cast<std::size_t>(n);
    }
    // mkstemp makes the file private; give it the usual permissions.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    // The content must reach the disk before the rename, or a power cut could leave the new name
    // on incomplete data.
    if (flush == FileFlush::ToDisk && ::fsync(fd) != 0) abandon(errno, "cannot flush '" + path + "' to disk");
    // close can report a late write error. The descriptor must not be closed twice, so this path
    // does not use abandon.
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(pattern.c_str());
        Fail(error, "cannot write '" + path + "'");
    }
    if (::rename(pattern.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(pattern.c_str());
        Fail(error, "cannot replace '" + path + "'");
    }
    if (flush == FileFlush::ToDisk) SyncFolder(folder);
    RemoveAbandonedTemporaries(folder, prefix);
}

void ReplaceFileAtomically(const std::string& path, std::string_view text) {
    ReplaceFileAtomically(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                              text.size()));
}

std::string Sha256Hex(std::span<const std::uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    // EVP_Digest sets the size, 32 bytes for SHA-256, so the text has 64 characters.
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("the SHA-256 digest is not available");
    static const char* const HEX = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: the byte 0xAF gives "af".
        text += HEX[digest[i] >> 4];
        text += HEX[digest[i] & 15];
    }
    return text;
}

}  // namespace slidekit::platform
