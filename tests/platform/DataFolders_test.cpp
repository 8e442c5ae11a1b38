/*
 * Checks where a game's writable data lives: how the default path is built from the environment
 * and the game's identifier, and how the folder in use is chosen, created and stored back. The
 * tests change real environment variables, so each change is held by a ScopedEnv that puts the old
 * value back when its scope ends.
 */
#include "platform/DataFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/ApplicationInfo.h"
#include "support/FreshProcess.h"
#include "support/TempDir.h"

namespace slidekit::platform {
namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // A null value unsets the variable. The name pointer is kept, not copied, so it must outlive
    // the object; string literals do.
    ScopedEnv(const char* name, const char* value) : name(name) {
        // Copied into a string, because the pointer from getenv may not survive the setenv below.
        // An empty optional means the variable was not set, which differs from set but empty.
        if (const char* old = std::getenv(name)) previous = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous)
            ::setenv(name, previous->c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

TEST(DataFolders, TheDefaultWritableFolderIsPerGameUnderTheUsersDataDirectory) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
        EXPECT_EQ(DefaultWritableDataFolder("com.acme.slide"), "/xdg/slidekit/com.acme.slide");
    }
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", "/home/player");
    EXPECT_EQ(DefaultWritableDataFolder("com.acme.slide"), "/home/player/.local/share/slidekit/com.acme.slide");
    // An identifier is one folder name, never a path.
    EXPECT_EQ(DefaultWritableDataFolder("../../etc/x y"), "/home/player/.local/share/slidekit/.._.._etc_x_y");
    // Dots are kept by the replacement above, so this name would still climb a folder; it is
    // swapped for "game", as is an empty one.
    EXPECT_EQ(DefaultWritableDataFolder(".."), "/home/player/.local/share/slidekit/game");
    EXPECT_EQ(DefaultWritableDataFolder(""), "/home/player/.local/share/slidekit/game");
}

TEST(DataFolders, TheWritableFolderIsCreatedAndAnEmptySettingTakesTheDefault) {
    testing::FreshProcess fresh;
    testing::TempDir dir;
    auto& info = ApplicationInfo::Current();

    // Two levels that don't exist yet, so the parents have to be created as well.
    info.persistentDataPath = (dir / "given" / "deeper").string();
    EXPECT_EQ(WritableDataFolder(), info.persistentDataPath);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "given" / "deeper"));

    ScopedEnv xdg("XDG_DATA_HOME", dir.Path().c_str());
    info.persistentDataPath.clear();
    info.identifier = "com.test.game";
    EXPECT_EQ(WritableDataFolder(), (dir / "slidekit" / "com.test.game").string());
    // The default that was chosen is written back into the application info, so later readers see
    // the same path.
    EXPECT_EQ(info.persistentDataPath, (dir / "slidekit" / "com.test.game").string());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "slidekit" / "com.test.game"));
}

}  // namespace
}  // namespace slidekit::platform
