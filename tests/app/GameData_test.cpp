// A game's databases across runs, as a player and a developer meet them: a game
// that ships no seed, a seed that changes between versions, and starting over.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "Slidekit.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

namespace fs = std::filesystem;

// Prints how many levels the level database has (-1: no Level table) and how
// many results the player has saved, after saving one more.
const char* const COUNTING_MAIN = R"lua(Main = {}
local function count(database, sql)
  local rows = DataReaderUtility.ReaderToLuaTable(Modules.databaseManager:ExecuteString(database, sql))
  return rows and rows[1].n or 0
end
function Main:Init()
  local databases = Modules.databaseManager
  databases:Connect()
  local levels = -1
  if count("levelsData", "SELECT count(*) AS n FROM sqlite_master WHERE name = 'Level'") == 1 then
    levels = count("levelsData", "SELECT count(*) AS n FROM Level")
  end
  databases:ExecuteString("userData", "CREATE TABLE IF NOT EXISTS Best (moves INT)")
  databases:ExecuteString("userData", "INSERT INTO Best VALUES (7)")
  print("levels " .. levels .. ", saved " .. count("userData", "SELECT count(*) AS n FROM Best"))
end
)lua";

// A game of only an empty settings object and the counting script, with no databases folder. The
// game and data folders lie side by side in one temporary folder that lives as long as this
// object, so several calls of Run act as several sessions of one player.
struct DataGame {
    DataGame() {
        tmp.Write("game/game.json", "{}");
        tmp.Write("game/scripts/Main.lua", COUNTING_MAIN);
    }
    // Each run plays 30 frames on the same data folder; extra options go last on the command line.
    ProgramResult Run(const std::string& extra = "") const {
        return Slidekit("run " + ShellQuote(Game().string()) + " --data-dir " + ShellQuote(Data().string()) +
                        " --strict --frames 30 " + extra);
    }
    fs::path Game() const { return tmp / "game"; }
    fs::path Data() const { return tmp / "data"; }
    TempDir tmp;
};

TEST(GameData, AGameWithoutDatabasesRunsAndASeedAddedLaterIsPointedOutUntilTheDataStartsOver) {
    DataGame game;
    auto first = game.Run();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // There is no Level table, so the script keeps its -1; the one saved result is the row it has
    // just inserted.
    EXPECT_NE(first.out.find("levels -1, saved 1"), std::string::npos) << first.out;
    // Both missing seeds are reported, each with the full path at which the developer would have
    // to create the file.
    for (const char* name : {"userData", "levelsData"})
        EXPECT_NE(first.err.find("database '" + std::string(name) + "' has no seed: '" +
                                 (game.Game() / "databases" / (std::string(name) + ".sql")).string() +
                                 "' is missing; it starts as an empty database"),
                  std::string::npos)
            << first.err;
    // The messages must speak of the developer's own game folder, not of a temporary folder with
    // this prefix.
    EXPECT_EQ(first.err.find("/tmp/slidekit-run-"), std::string::npos) << first.err;

    // The developer adds the levels; the player's copy stays as it was, and says so.
    game.tmp.Write("game/databases/levelsData.sql", "CREATE TABLE Level (id INT); INSERT INTO Level VALUES (1), (2), (3);");
    const std::string changed = "the level database was seeded from an older version of the game; --fresh-data starts over";
    auto second = game.Run();
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // Still -1, because the existing copy is not replaced by the new seed; the count of 2 shows
    // that the result of the first run was kept.
    EXPECT_NE(second.out.find("levels -1, saved 2"), std::string::npos) << second.out;
    EXPECT_EQ(Occurrences(second.err, changed), 1u) << second.err;
    // The database userData still ships no seed, but by now it has a copy in the data folder, so
    // there is nothing to point out.
    EXPECT_EQ(second.err.find("has no seed"), std::string::npos) << second.err;

    auto fresh = game.Run("--fresh-data");
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    // Both databases start over: the three levels come from the new seed, and the player's two
    // earlier results are gone, leaving only the row of this run.
    EXPECT_NE(fresh.out.find("levels 3, saved 1"), std::string::npos) << fresh.out;
    EXPECT_EQ(fresh.err.find(changed), std::string::npos) << fresh.err;
    EXPECT_NE(fresh.out.find("fresh data: emptied the data folder " + game.Data().string()), std::string::npos)
        << fresh.out;

    // A normal run after the fresh one keeps the data again, so the count goes from 1 to 2. The
    // hint stays away because the copy now comes from the current seed.
    auto later = game.Run();
    EXPECT_NE(later.out.find("levels 3, saved 2"), std::string::npos) << later.out;
    EXPECT_EQ(later.err.find(changed), std::string::npos) << later.err;
}

TEST(GameData, FreshDataRemovesNothingOutsideTheDataFolder) {
    // A way to make the data folder reach beyond itself, set up by arrange before the run, and a
    // part of the message that must refuse it.
    struct Case {
        std::string name;
        std::function<void(const DataGame&)> arrange;
        std::string dataDir;  // relative to the temporary folder; empty: the game's "data"
        std::string refusal;
    };
    const Case cases[] = {
        {"a link to a file elsewhere",
         [](const DataGame& g) { fs::create_symlink(g.tmp / "precious.db", g.Data() / "userData.db"); },
         "", "userData.db' leads outside the data folder"},
        {"a link to a folder elsewhere, deeper down",
         [](const DataGame& g) {
             fs::create_directories(g.Data() / "AssetBundleCache");
             // The link leads up to the temporary folder itself, so a removal that followed it
             // would reach the game and precious.db.
             fs::create_symlink(g.tmp.Path(), g.Data() / "AssetBundleCache" / "up");
         },
         "", "up' leads outside the data folder"},
        {"a data folder that holds the game", [](const DataGame&) {}, ".", "holds '"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataGame game;
        game.tmp.Write("precious.db", "the player's other file");
        // Creates the data folder, which the arrange functions need for their links, and puts in
        // it an ordinary file that --fresh-data could otherwise have emptied out.
        game.tmp.Write("data/levelsData.db", "");
        c.arrange(game);
        // For "." this is the temporary folder itself, which holds the game folder as well as the
        // data.
        const fs::path dataDir = c.dataDir.empty() ? game.Data() : game.tmp / c.dataDir;
        auto run = Slidekit("run " + ShellQuote(game.Game().string()) + " --data-dir " + ShellQuote(dataDir.string()) +
                            " --frames 30 --fresh-data");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("slidekit run: --fresh-data: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing was removed"), std::string::npos) << run.err;
        // The script prints a line with "levels" when it runs, so its absence shows that the
        // refusal came before the game started.
        EXPECT_EQ(run.out.find("levels"), std::string::npos) << "the game ran";
        EXPECT_EQ(ReadFile(game.tmp / "precious.db"), "the player's other file");
        // This file is not a link and lies inside the data folder. That it is still there shows
        // that the whole folder is checked before the first removal, not file by file along the
        // way.
        EXPECT_TRUE(fs::exists(game.Data() / "levelsData.db"));
        EXPECT_TRUE(fs::exists(game.Game() / "scripts" / "Main.lua"));
    }
}

}  // namespace
}  // namespace slidekit::testing
