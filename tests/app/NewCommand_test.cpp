// slidekit new: the minimal game it writes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "Slidekit.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

TEST(NewCommand, WritesAGameThatRunsAndRefusesAFullFolder) {
    TempDir tmp;
    // The folder name becomes the game's name in its settings, quotes and backslashes too.
    for (const std::string name : {"mygame", "say \"hi\" \\ game"}) {
        std::string dir = ShellQuote((tmp / name).string());
        auto made = Slidekit("new " + dir);
        ASSERT_EQ(made.exitCode, 0) << made.err;
        EXPECT_NE(ReadFile(tmp / name / "game.json").find("\"name\": " + nlohmann::json(name).dump()), std::string::npos)
            << ReadFile(tmp / name / "game.json");
        auto log = tmp / (name + ".log");
        auto r = Slidekit("run " + dir + " --frames 30 --log-file " + ShellQuote(log.string()) + " --data-dir " +
                          ShellQuote((tmp / (name + "-data")).string()));
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err;
        EXPECT_NE(ReadFile(log).find("Hello from Main:Init"), std::string::npos) << name;  // print reaches the log
        EXPECT_EQ(Slidekit("new " + dir).exitCode, 2);
    }
}

}  // namespace
}  // namespace slidekit::testing
