/*
 * Keeps one process-wide record of the running game, built on first use, and derives the asset
 * paths from the game folder by joining names.
 */
#include "platform/ApplicationInfo.h"

#include <filesystem>

namespace slidekit::platform {

ApplicationInfo& ApplicationInfo::Current() {
    static ApplicationInfo info;
    return info;
}

void ApplicationInfo::SetGameFolder(const std::string& folder) {
    auto& info = Current();
    std::filesystem::path root(folder);
    info.gameFolder = root.string();
    info.resourcesPath = (root / "Resources").string();
    info.streamingAssetsPath = (root / "StreamingAssets").string();
}

}  // namespace slidekit::platform
