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
    // Seen once the start screen has gone (6.6 s with no app-open ad).
    tmp.Write("sim.json", R"({"ads": {"defaults": {"fill": false}}})");
    for (auto [width, height] : {std::pair{1080, 1920}, {540, 960}, {720, 1600}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const auto shot = tmp / (size + ".png");
        auto r = Slidekit("run " + ShellQuote((tmp / "game").string()) + " --screen " + size + " --frames 400 --data-dir " +
                          ShellQuote((tmp / "data").string()) + " --sdk-sim " + ShellQuote((tmp / "sim.json").string()) +
                          " --screenshot 400:" + ShellQuote(shot.string()));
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

// What a screenshot shows of the start screen: its background's share of the
// pixels, and the bright (text) pixels of the band its text sits in.
struct StartScreenSeen {
    double panelShare = 0;
    std::vector<bool> bright;
};
StartScreenSeen Seen(const std::filesystem::path& png) {
    auto image = platform::ReadPng(png.string());
    StartScreenSeen seen;
    std::size_t panel = 0;
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        const auto* p = &image.pixels[i];
        // The start screen's own dark blue (0.08, 0.1, 0.16), not the game's screen below it.
        panel += std::abs(p[0] - 20) <= 3 && std::abs(p[1] - 26) <= 3 && std::abs(p[2] - 41) <= 3;
        const std::size_t y = i / 4 / static_cast<std::size_t>(image.width);
        if (y > static_cast<std::size_t>(image.height) * 3 / 4) seen.bright.push_back(p[0] > 200 && p[1] > 200 && p[2] > 200);
    }
    seen.panelShare = static_cast<double>(panel) / (image.pixels.size() / 4.0);
    return seen;
}

TEST(NewCommand, ANewGameStartsOnTheStartScreenWhichShowsItsTextsAndGoes) {
    TempDir tmp;
    const std::string dir = ShellQuote((tmp / "game").string());
    ASSERT_EQ(Slidekit("new " + dir).exitCode, 0);
    EXPECT_NE(ReadFile(tmp / "game" / "game.json").find("\"startScreen\": \"UI/OpenPanel\""), std::string::npos);
    // No app-open ad ever fills, so the screen runs its whole schedule.
    tmp.Write("sim.json", R"({"ads": {"defaults": {"fill": false}}})");
    std::string shots;
    for (int frame : {20, 60, 130, 420}) shots += " --screenshot " + std::to_string(frame) + ":" + ShellQuote((tmp / (std::to_string(frame) + ".png")).string());
    auto r = Slidekit("run " + dir + " --frames 420 --data-dir " + ShellQuote((tmp / "data").string()) + " --sdk-sim " +
                      ShellQuote((tmp / "sim.json").string()) + shots);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto at20 = Seen(tmp / "20.png"), at60 = Seen(tmp / "60.png"), at130 = Seen(tmp / "130.png"), at420 = Seen(tmp / "420.png");
    for (const auto* seen : {&at20, &at60, &at130}) {
        EXPECT_GT(seen->panelShare, 0.9);
        EXPECT_GT(std::count(seen->bright.begin(), seen->bright.end(), true), 100);
    }
    // "On Initializing.." gains a dot, then becomes "On Checking Time...".
    EXPECT_NE(at20.bright, at60.bright);
    EXPECT_NE(at60.bright, at130.bright);
    EXPECT_LT(at420.panelShare, 0.01) << "gone after 6.6 s";
    EXPECT_EQ(std::count(at420.bright.begin(), at420.bright.end(), true), 0);
}

TEST(NewCommand, AFaultySdkSettingsFileStopsTheRunNamingTheFileAndTheKey) {
    TempDir tmp;
    const std::string dir = ShellQuote((tmp / "game").string());
    ASSERT_EQ(Slidekit("new " + dir).exitCode, 0);
    const auto sim = tmp.Write("sim.json", R"({"clock": {"speed": 2}})");
    auto r = Slidekit("run " + dir + " --frames 5 --sdk-sim " + ShellQuote(sim.string()));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--sdk-sim '" + sim.string() + "' clock: unknown setting 'speed'"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace slidekit::testing
