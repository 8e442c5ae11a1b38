// slidekit new: the minimal game it writes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include "Slidekit.h"
#include "platform/render/PngFile.h"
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
        // The CI line its README gives passes on the game as written.
        EXPECT_NE(ReadFile(tmp / name / "README.md").find("slidekit run . --strict --frames 600"), std::string::npos);
        auto ci = RunProgram("cd " + dir + " && " + std::string(SLIDEKIT_EXE) + " run . --strict --frames 600 --data-dir " +
                             ShellQuote((tmp / (name + "-ci")).string()));
        EXPECT_EQ(ci.exitCode, 0) << name << ": " << ci.err;
        EXPECT_EQ(Slidekit("new " + dir).exitCode, 2);
    }
}

TEST(NewCommand, ItsFirstScreenFitsPhonesOfEverySize) {
    // Laid out at 1080x1920 and matched by width: the title is a third of the
    // screen's width or so, in the middle of every screen.
    TempDir tmp;
    ASSERT_EQ(Slidekit("new " + ShellQuote((tmp / "game").string())).exitCode, 0);
    for (auto [width, height] : {std::pair{1080, 1920}, {540, 960}, {720, 1600}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const auto shot = tmp / (size + ".png");
        auto r = Slidekit("run " + ShellQuote((tmp / "game").string()) + " --screen " + size + " --frames 30 --data-dir " +
                          ShellQuote((tmp / "data").string()) + " --screenshot 30:" + ShellQuote(shot.string()));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        auto image = platform::ReadPng(shot.string());
        ASSERT_EQ(image.width, width);
        // The title's yellow glyphs: their box.
        int x0 = width, x1 = -1, y0 = height, y1 = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const auto* p = &image.pixels[(static_cast<size_t>(y) * width + x) * 4];
                if (p[0] > 200 && p[1] > 150 && p[2] < 120) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        ASSERT_GE(x1, x0) << size << ": the title shows";
        EXPECT_NEAR((x0 + x1) / 2.0 / width, 0.5, 0.03) << size;
        EXPECT_NEAR((y0 + y1) / 2.0 / height, 0.5, 0.03) << size;
        EXPECT_NEAR(static_cast<double>(x1 - x0) / width, 0.3, 0.1) << size << ": the title grows with the screen";
    }
}

// The seed of a new game is SQL in its source folder: a table added there is in
// the game's database, and a seed given twice names both files as the developer has them.
TEST(NewCommand, ANewGamesSeedIsSqlThatGrowsWithTheGame) {
    TempDir tmp;
    const std::string dir = ShellQuote((tmp / "g").string());
    ASSERT_EQ(Slidekit("new " + dir).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(tmp / "g" / "streaming")) << "no binary seed files";
    tmp.Write("g/databases/levelsData.sql", "CREATE TABLE Level (id INTEGER PRIMARY KEY, name TEXT);\n"
                                            "INSERT INTO Level VALUES (1, 'First steps');\n");
    tmp.Write("g/scripts/Main.lua", R"(Main = {}
function Main:Init()
  local databases = Modules.databaseManager
  databases:Connect()
  local rows = DataReaderUtility.ReaderToLuaTable(databases:ExecuteString("levelsData", "SELECT name FROM Level"))
  print("level: " .. tostring(rows[1] and rows[1].name))
end
)");
    auto r = Slidekit("run " + dir + " --strict --frames 30 --data-dir " + ShellQuote((tmp / "data").string()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("level: First steps"), std::string::npos) << r.out << r.err;

    tmp.Write("g/streaming/levelsData.db", "");
    r = Slidekit("run " + dir + " --frames 30 --data-dir " + ShellQuote((tmp / "data2").string()));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("databases/levelsData.sql: 'streaming/levelsData.db' provides the same database already"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("slidekit-run-"), std::string::npos) << "a temporary path: " << r.err;
}

}  // namespace
}  // namespace slidekit::testing
