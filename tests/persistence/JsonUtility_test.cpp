#include "persistence/JsonUtility.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "support/TempDir.h"

namespace slidekit::persistence {
namespace {

using slidekit::testing::ReadFile;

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

// A save killed mid-write leaves its temporary file; the next successful save of the same
// file removes those, but not one that a live writer still holds, nor another file's.
TEST(JsonUtility, ASaveRemovesTheTemporariesOfKilledSavesOfTheSameFile) {
    testing::TempDir dir;
    for (const char* stale : {".save.json.tmp-a1B2c3", ".save.json.tmp-zzzzzz"}) dir.Write(stale, std::string(4096, '{'));
    dir.Write(".other.json.tmp-a1B2c3", "{");
    dir.Write(".save.json.tmp-7chars_", "{");
    auto live = dir.Write(".save.json.tmp-LIVE00", "{");
    int fd = ::open(live.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);  // as a writer holds its own temporary file

    JsonUtility::SaveJsonToFile("{\"level\":4}", "save", dir.Path().string());
    ::close(fd);

    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) left.insert(entry.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{"save.json", ".other.json.tmp-a1B2c3", ".save.json.tmp-7chars_",
                                           ".save.json.tmp-LIVE00"}));
    EXPECT_EQ(ReadFile(dir / "save.json"), "{\"level\":4}");
}

}  // namespace
}  // namespace slidekit::persistence
