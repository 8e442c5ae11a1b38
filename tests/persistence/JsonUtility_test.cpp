#include "persistence/JsonUtility.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "support/TempDir.h"

namespace slidekit::persistence {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(JsonUtility, WritesTheTextIntoANewFolder) {
    testing::TempDir dir;
    const std::string json = "{\"name\":\"玩家\",\"level\":3}";
    JsonUtility::SaveJsonToFile(json, "save", (dir / "a" / "b").string());
    EXPECT_EQ(ReadFile(dir / "a" / "b" / "save.json"), json);  // UTF-8, no byte-order mark
}

TEST(JsonUtility, ReplacingALongerFileLeavesOnlyTheNewText) {
    testing::TempDir dir;
    dir.Write("save.json", std::string(500, 'x'));
    JsonUtility::SaveJsonToFile("{}", "save", dir.Path().string());
    EXPECT_EQ(ReadFile(dir / "save.json"), "{}");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(JsonUtility, AFailedWriteKeepsWhatWasThere) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir / "save.json" / "inside");  // cannot be replaced by a file
    EXPECT_THROW(JsonUtility::SaveJsonToFile("{}", "save", dir.Path().string()), std::system_error);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "save.json" / "inside"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no temporary file
}

}  // namespace
}  // namespace slidekit::persistence
