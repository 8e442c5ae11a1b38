// What a running game's source folder watch sees as a change, and what not.
#include "platform/FolderWatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/TempDir.h"

namespace slidekit::platform {
namespace {

namespace fs = std::filesystem;

TEST(FolderWatcher, EachKindOfChangeIsSeenOnceWithItsFile) {
    struct Case {
        // Each change is made after the watcher is built, and an empty seen means that it must not
        // be reported.
        const char* what;
        std::function<void(const testing::TempDir&)> change;
        std::optional<std::string> seen;
    };
    const Case cases[] = {
        {"nothing", [](const testing::TempDir&) {}, std::nullopt},
        {"read only", [](const testing::TempDir& t) { (void)testing::ReadFile(t / "scripts/Main.lua"); }, std::nullopt},
        {"an edit of the same size, a later time",
         [](const testing::TempDir& t) {
             // Both texts are 10 characters long, so only the time can give the edit away. It is
             // set a full second ahead because two quick writes might get the same time stamp.
             auto file = t / "scripts/Main.lua";
             const auto before = fs::last_write_time(file);
             t.Write("scripts/Main.lua", "Main = {2}");
             fs::last_write_time(file, before + std::chrono::seconds(1));
         },
         "scripts/Main.lua"},
        {"an edit within the same clock tick that changes the size",
         [](const testing::TempDir& t) {
             auto file = t / "scripts/Main.lua";
             // Putting the old time back leaves the size as the only sign: 10 characters become
             // 16.
             const auto before = fs::last_write_time(file);
             t.Write("scripts/Main.lua", "Main = {1, 2, 3}");
             fs::last_write_time(file, before);
         },
         "scripts/Main.lua"},
        {"a new file in a new folder", [](const testing::TempDir& t) { t.Write("resources/UI/Panel.prefab", "{}"); },
         "resources/UI/Panel.prefab"},
        {"a removed file", [](const testing::TempDir& t) { fs::remove(t / "game.json"); }, "game.json"},
        {"a new empty folder", [](const testing::TempDir& t) { fs::create_directories(t / "empty"); }, std::nullopt},
    };
    for (const auto& c : cases) {
        testing::TempDir tmp;
        tmp.Write("game.json", "{}");
        tmp.Write("scripts/Main.lua", "Main = {1}");
        // Built after the files are written, so they form the state that the first Changed()
        // compares with.
        FolderWatcher watcher(tmp.Path());
        c.change(tmp);
        EXPECT_EQ(watcher.Changed(), c.seen) << c.what;
        // Telling a change also makes the new state the one to compare with, so a second call
        // finds nothing.
        EXPECT_EQ(watcher.Changed(), std::nullopt) << c.what << ": a change is told once";
    }
}

TEST(FolderWatcher, AFolderThatIsGoneHasNoFilesLeft) {
    // Declared outside the block so that the watcher outlives the folder, which goes away with
    // tmp.
    std::optional<FolderWatcher> watcher;
    {
        testing::TempDir tmp;
        tmp.Write("scripts/Main.lua", "Main = {}");
        watcher.emplace(tmp.Path());
    }
    // A missing folder counts as one whose files were all removed: the file is reported once, and
    // the next call stays quiet.
    EXPECT_EQ(watcher->Changed(), "scripts/Main.lua");
    EXPECT_EQ(watcher->Changed(), std::nullopt);
}

}  // namespace
}  // namespace slidekit::platform
