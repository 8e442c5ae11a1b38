#pragma once
// Points the game's packaged and writable data folders at a fresh temporary
// folder for one test, in a process as fresh as a new one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "persistence/DbValue.h"
#include "persistence/Sqlite.h"
#include "platform/ApplicationInfo.h"
#include "support/FreshProcess.h"
#include "support/TempDir.h"

namespace slidekit::persistence::testing {

class DataFoldersTest : public slidekit::testing::FreshProcessTest {
protected:
    DataFoldersTest() {
        packaged = (dir / "game" / "StreamingAssets").string();
        writable = (dir / "data").string();
        std::filesystem::create_directories(packaged);
        auto& info = platform::ApplicationInfo::Current();
        info.streamingAssetsPath = packaged;
        info.persistentDataPath = writable;
    }

    // Makes a database file by running `sql` on a new file.
    static void MakeDatabase(const std::string& path, const std::string& sql, std::vector<DbValue> values = {}) {
        SqliteConnection connection(path);
        connection.Open();
        connection.CreateCommand(sql, std::move(values))->ExecuteReader();
    }
    std::string PackagedFile(const std::string& name) const { return packaged + "/" + name + ".db"; }
    std::string WorkingFile(const std::string& name) const { return writable + "/" + name + ".db"; }
    // Files of the writable folder, by name.
    std::vector<std::string> WritableFiles() const {
        std::vector<std::string> names;
        if (std::filesystem::exists(writable))
            for (const auto& entry : std::filesystem::directory_iterator(writable))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    slidekit::testing::TempDir dir;
    std::string packaged;
    std::string writable;
};

}  // namespace slidekit::persistence::testing
