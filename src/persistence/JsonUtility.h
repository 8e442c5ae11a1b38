#pragma once
#include <string>

namespace slidekit::persistence {

struct JsonUtility {
    // Writes json (UTF-8, no byte-order mark) to savePath/fileName.json, creating
    // the folder. The old file is replaced whole or left as it was: never half
    // written. File-system errors throw.
    static void SaveJsonToFile(const std::string& json, const std::string& fileName, const std::string& savePath);
};

}  // namespace slidekit::persistence
