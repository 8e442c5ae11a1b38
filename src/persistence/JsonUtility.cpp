/*
 * Builds the target path, makes sure the folder is there and hands the text to an atomic file
 * replacement.
 */
#include "persistence/JsonUtility.h"

#include <filesystem>

#include "platform/DataFolders.h"
#include "platform/LogConsole.h"

namespace slidekit::persistence {

void JsonUtility::SaveJsonToFile(const std::string& json, const std::string& fileName, const std::string& savePath) {
    std::string path = platform::FormatText("{0}/{1}.json", {savePath, fileName});
    // The folder must exist before the write; missing parents are made too.
    if (!std::filesystem::exists(savePath)) std::filesystem::create_directories(savePath);
    platform::ReplaceFileAtomically(path, std::string_view(json));
}

}  // namespace slidekit::persistence
