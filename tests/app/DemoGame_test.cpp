// The demo played as a player plays it: blocks dragged with the pointer, the
// hint button, the mute button, and the progress a second run continues from.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <algorithm>
#include <sstream>
#include <vector>

#include "Slidekit.h"
#include "persistence/Sqlite.h"
#include "platform/render/PngFile.h"
#include "support/Golden.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

// Screen points of the demo laid out at 360x640: the board's 52-unit cells, x and
// y from 1 at the bottom-left cell, and the buttons under it. On a screen
// `scale` times as large every point is `scale` times as far from the corner.
struct Point {
    int x, y;
};
Point Cell(double x, double y, double scale = 1) {
    return {static_cast<int>((180 + (x - 0.5) * 52 - 156) * scale), static_cast<int>((184 + (y - 0.5) * 52) * scale)};
}
const Point HINT{65, 60}, MUTE{295, 60}, NEXT{115, 125};
// JSON lines files: the SDK log, the audio log, the JSON log.
std::vector<nlohmann::json> JsonLines(const std::filesystem::path& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// How often each clip was played, from an audio log.
std::map<std::string, int> Plays(const std::filesystem::path& audioLog) {
    std::map<std::string, int> plays;
    for (const auto& event : JsonLines(audioLog))
        if (event["event"] == "play") ++plays[event["clip"].get<std::string>()];
    return plays;
}

// The saved wins, read from the player's userData with SQLite: level, stars,
// bestMoves, wins, by level.
std::vector<std::vector<int>> ProgressRows(const std::filesystem::path& dataDir) {
    persistence::SqliteConnection db((dataDir / "userData.db").string());
    db.Open();
    auto reader = db.CreateCommand("SELECT level, stars, bestMoves, wins FROM progress ORDER BY level")->ExecuteReader();
    std::vector<std::vector<int>> rows;
    while (reader->Read())
        rows.push_back({reader->GetInt32(0), reader->GetInt32(1), reader->GetInt32(2), reader->GetInt32(3)});
    db.Close();
    return rows;
}

// The list's first item: the first level not won. The start screen and the
// app-open ad it shows are gone by frame OPEN, when a test taps it.
const Point FIRST_IN_LIST{180, 523};
constexpr int OPEN = 120;

// Timeline lines: a drag of the pointer over four frames, or a tap.
std::string Drag(int frame, Point from, Point to) {
    std::ostringstream out;
    out << frame << " down " << from.x << " " << from.y << "\n";
    for (int k = 1; k <= 3; ++k)
        out << frame + k << " move " << from.x + (to.x - from.x) * k / 3 << " " << from.y + (to.y - from.y) * k / 3
            << "\n";
    out << frame + 4 << " up " << to.x << " " << to.y << "\n";
    return out.str();
}
std::string Tap(int frame, Point at) {
    return std::to_string(frame) + " down " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n" +
           std::to_string(frame + 1) + " up " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
}
// Opens the first level not won from the list: the top row in a fresh game, the
// second when a level above it was won.
std::string OpenLevel(int scale = 1, int row = 1) {
    return Tap(OPEN, {FIRST_IN_LIST.x * scale, (FIRST_IN_LIST.y - (row - 1) * 64) * scale});
}

std::vector<std::string> DemoLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("demo: ", 0) == 0 || line.rfind("progress: ", 0) == 0) lines.push_back(line);
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class DemoGame : public ::testing::Test {
protected:
    ProgramResult Play(const std::string& timeline, int frames, const std::string& extra = "") {
        std::ofstream(tmp / "input.txt") << timeline;
        // --strict: the demo logs no error on the way, as a game's CI would check.
        return Slidekit("run examples/demo --strict --data-dir " + ShellQuote((tmp / "data").string()) + " --frames " +
                        std::to_string(frames) + " --input " + ShellQuote((tmp / "input.txt").string()) + " " + extra);
    }
    TempDir tmp;
};

// Level 1: '..CCGH' '..BBGH' '.AA..H' 'E.FF..' 'E.III.' '....DD' from the top. The
// lead block A needs H down, which needs D left.
TEST_F(DemoGame, DraggedBlocksStopAtWallsAndBlocksAndTheLeadLeavingWinsTheLevel) {
    // the same drags in canvas units on the design screen and on one twice as large
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        auto cell = [scale](double x, double y) { return Cell(x, y, scale); };
        const std::string timeline = OpenLevel(scale)                          //
                                     + Drag(140, cell(2.5, 4), cell(6.5, 4))   // A: H stops it at x 4
                                     + Drag(150, cell(1, 2.5), cell(1, -1))    // E: the bottom wall stops it at y 1
                                     + Drag(160, cell(5.5, 1), cell(5.2, 1))   // D: under half a cell, back in place
                                     + Drag(170, cell(4.5, 4), cell(2.5, 4))   // A back to x 2
                                     + Drag(180, cell(5.5, 1), cell(3.5, 1))   // D left by two
                                     + Drag(190, cell(6, 5), cell(6, 2))       // H down by three
                                     + Drag(200, cell(2.5, 4), cell(5.5, 4));  // A out
        std::filesystem::remove_all(tmp / "data");
        auto r = Play(timeline, 230, "--screen " + std::to_string(360 * scale) + "x" + std::to_string(640 * scale));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<std::string> expected = {
            "demo: list of 60 levels from level 1",
            "demo: level 1 chosen from the list",
            "demo: level 1 (blocks, fewest moves 3) started",
            "demo: move 1, block A to (4,4)",
            "demo: move 2, block E to (1,1)",
            "demo: move 3, block A to (2,4)",
            "demo: move 4, block D to (3,1)",
            "demo: move 5, block H to (6,1)",
            "demo: move 6, block A to (5,4)",
            "demo: level 1 won in 6 moves, 2 star(s)",
            "progress: saved level 1, 6 moves, 2 star(s)",
        };
        auto lines = DemoLines(r.out);
        std::vector<std::string> play(lines.begin() + 1, lines.end() - 1);  // without the greeting and the tear-down
        EXPECT_EQ(play, expected) << r.out;
    }
}

// The solver answers from a worker thread at a later frame; a simulated run waits
// for it at the thread manager's tick, so the frames are the same on any machine.
// Presses made while it works are kept, one move each. The three hints a player
// starts with win level 1; in level 2, after the interstitial, a hint is paid
// for with a rewarded video.
TEST_F(DemoGame, TheHintPlaysTheShortestSolutionAndProgressCarriesIntoTheNextRun) {
    const std::string sdk = (tmp / "sdk.jsonl").string();
    auto first = Play(OpenLevel() + Tap(130, HINT) + Tap(132, HINT) + Tap(134, HINT) + Tap(160, NEXT) + Tap(240, HINT),
                      320, "--audio-log " + ShellQuote((tmp / "audio.jsonl").string()) + " --sdk-log " + ShellQuote(sdk));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto lines = DemoLines(first.out);
    EXPECT_TRUE(Has(lines, "demo: hint: block D by -1")) << first.out;
    EXPECT_TRUE(Has(lines, "demo: level 1 won in 3 moves, 3 star(s)")) << first.out;
    EXPECT_TRUE(Has(lines, "progress: saved level 1, 3 moves, 3 star(s)")) << first.out;
    auto level2 = std::find(lines.begin(), lines.end(), "demo: level 2 (blocks, fewest moves 3) started");
    ASSERT_NE(level2, lines.end()) << first.out;
    const std::vector<std::string> paid(level2 + 1, std::min(level2 + 5, lines.end()));
    ASSERT_EQ(paid.size(), 4u) << first.out;
    EXPECT_EQ(paid[0], "demo: rewarded video shown");
    EXPECT_EQ(paid[1], "demo: reward earned");
    EXPECT_EQ(paid[2].rfind("demo: hint: block ", 0), 0u) << paid[2];
    EXPECT_EQ(paid[3].rfind("demo: move 1, block ", 0), 0u) << paid[3];
    int hintEvents = 0;
    for (const auto& line : JsonLines(sdk)) hintEvents += line["call"] == "logEvent" && line["args"]["name"] == "hint";
    EXPECT_EQ(hintEvents, 4);

    // the clicks, four slides and the win were heard
    auto plays = Plays(tmp / "audio.jsonl");
    EXPECT_EQ(plays["click"], 6);  // the list's item, three hints, Next, the paid hint
    EXPECT_EQ(plays["slide"], 4);
    EXPECT_EQ(plays["win"], 1);
    EXPECT_EQ(plays["music"], 1);

    EXPECT_EQ(ProgressRows(tmp / "data"), (std::vector<std::vector<int>>{{1, 3, 3, 1}}));

    auto second = Play(OpenLevel(1, 2), OPEN + 10);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    auto again = DemoLines(second.out);
    EXPECT_TRUE(Has(again, "demo: list of 60 levels from level 2")) << second.out;
    EXPECT_TRUE(Has(again, "demo: level 2 (blocks, fewest moves 3) started")) << second.out;
}

TEST_F(DemoGame, MuteSilencesEverySoundAndIsKeptForTheNextRun) {
    const std::string audio = "--audio-log " + ShellQuote((tmp / "audio.jsonl").string());
    auto first = Play(OpenLevel() + Tap(140, MUTE) + Drag(150, Cell(5.5, 1), Cell(3.5, 1)), 170, audio);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto second = Play(OpenLevel() + Drag(140, Cell(5.5, 1), Cell(3.5, 1)), 160, audio);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // the second run's log: the slide plays at volume 0, and so does the music
    std::ifstream in(tmp / "audio.jsonl");
    int slides = 0;
    for (std::string line; std::getline(in, line);) {
        auto event = nlohmann::json::parse(line);
        if (event["event"] != "play") continue;
        EXPECT_EQ(event["volume"], 0.0) << line;
        slides += event["clip"] == "slide";
    }
    EXPECT_EQ(slides, 1);
}

// The centre of a number tile's cell on the 360x640 screen, rows and columns from 0
// at the top-left, on the board of `order` x `order` cells.
Point Tile(int order, int row, int column) {
    const double cell = 312.0 / order;
    return {static_cast<int>(180 + (column + 0.5) * cell - 156), static_cast<int>(340 + 156 - (row + 0.5) * cell)};
}

// Level 33, the first of order 4: '1 2 3 4' '5 6 12 7' '9 10 0 8' '13 14 11 15' from the
// top, six moves from solved. A player who has won every level before it finds it
// second in the list (the level above it in view); the next level, after its win,
// opens behind the interstitial.
TEST_F(DemoGame, AnOrderFourTileLevelSlidesOnlyTilesNextToTheBlankAndWins) {
    ASSERT_EQ(Play("", 30).exitCode, 0);  // the player's databases
    {
        persistence::SqliteConnection db((tmp / "data" / "userData.db").string());
        db.Open();
        for (int level = 1; level <= 32; ++level)
            db.CreateCommand("INSERT INTO progress VALUES (?, 2, 9, 1)", {persistence::DbValue(level)})->ExecuteReader();
        db.Close();
    }
    std::string timeline = OpenLevel(1, 2) + Tap(130, Tile(4, 1, 1))  // 6: beside the blank only diagonally
                           + Tap(136, Tile(4, 0, 2));                 // 3: two cells above it
    const int taps[][2] = {{1, 2}, {1, 3}, {2, 3}, {2, 2}, {3, 2}, {3, 3}};
    int frame = 142;
    for (const auto& at : taps) {
        timeline += Tap(frame, Tile(4, at[0], at[1]));
        frame += 6;
    }
    timeline += Tap(200, NEXT);
    auto r = Play(timeline, 300);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> expected = {
        "demo: list of 60 levels from level 33",
        "demo: level 33 chosen from the list",
        "demo: level 33 (tiles, fewest moves 6) started",
        "demo: move 1, tile 12 to row 3 column 3",
        "demo: move 2, tile 7 to row 2 column 3",
        "demo: move 3, tile 8 to row 2 column 4",
        "demo: move 4, tile 12 to row 3 column 4",
        "demo: move 5, tile 11 to row 3 column 3",
        "demo: move 6, tile 15 to row 4 column 3",
        "demo: level 33 won in 6 moves, 3 star(s)",
        "progress: saved level 33, 6 moves, 3 star(s)",
        "demo: interstitial shown",
        "demo: interstitial closed",
        "demo: level 34 (blocks, fewest moves 12) started",
    };
    auto lines = DemoLines(r.out);
    std::vector<std::string> play(lines.begin() + 1, lines.end() - 1);
    EXPECT_EQ(play, expected) << r.out;
}

// An app-open ad that arrives too late leaves the start screen up for its whole
// 2.5 s: a press at frame 120 lands on it, one at 170 on the list. The store's
// newer published version makes its version check open the store page.
TEST_F(DemoGame, WithoutAnAppOpenAdTheStartScreenCoversTheListUntilItsEndAndANewerVersionOpensTheStore) {
    tmp.Write("sdk.json", R"({"ads": {"units": {"ca-app-pub-3940256099942544/9257395921": {"latencyFrames": 400}}},
                              "store": {"publishedVersion": "0.2.0", "versionFrame": 60}})");
    const std::string sdk = (tmp / "sdk.jsonl").string(), log = (tmp / "log.jsonl").string();
    auto r = Play(Tap(120, FIRST_IN_LIST) + Tap(170, FIRST_IN_LIST), 180,
                  "--sdk-sim " + ShellQuote((tmp / "sdk.json").string()) + " --sdk-log " + ShellQuote(sdk) +
                      " --log-json " + ShellQuote(log));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> chosen;
    for (const auto& line : JsonLines(log))
        if (line["message"].get<std::string>().rfind("demo: level", 0) == 0)
            chosen.push_back(std::to_string(line["frame"].get<int>()) + " " + line["message"].get<std::string>());
    EXPECT_EQ(chosen, (std::vector<std::string>{"171 demo: level 1 chosen from the list",
                                                "172 demo: level 1 (blocks, fewest moves 3) started"}));
    std::vector<std::string> opened;
    for (const auto& line : JsonLines(sdk))
        if (line["call"] == "openUrl") opened.push_back(line["args"]["url"].get<std::string>());
    EXPECT_EQ(opened, std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.slidekit.demo"});
}

// examples/demo/playthrough.txt, the timeline scripts/demo.sh plays: the start
// screen, the list, level 1 won by drags, the interstitial before level 2, back
// to the list, the number-tile level 3 won by a tap and four hints (the last paid
// for with a rewarded video), the list and Quit. Its screenshots are the README's
// pictures. The tile search answers on a worker; a simulated run waits for it at
// the thread manager's tick, so the frames are the same on any machine.
TEST_F(DemoGame, ThePlaythroughWinsABlockLevelAndATileLevelWithHintsWatchesTheAdsAndQuits) {
    const std::string sdk = (tmp / "sdk.jsonl").string(), audio = (tmp / "audio.jsonl").string(),
                      log = (tmp / "log.jsonl").string();
    const struct Shot {
        int frame;
        const char* name;
    } shots[] = {{30, "demo-start"}, {128, "demo-level"}, {280, "demo-list"}, {320, "demo-tiles"}};
    std::string extra = "--sdk-log " + ShellQuote(sdk) + " --audio-log " + ShellQuote(audio) + " --log-json " + ShellQuote(log);
    for (const auto& shot : shots)
        extra += " --screenshot " + std::to_string(shot.frame) + ":" + ShellQuote((tmp / shot.name).string() + ".png");
    auto r = Slidekit("run examples/demo --strict --data-dir " + ShellQuote((tmp / "data").string()) +
                      " --frames 600 --input examples/demo/playthrough.txt " + extra);
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const std::vector<std::string> expected = {
        "demo: com.slidekit.demo 0.1.0",
        "demo: list of 60 levels from level 1",
        "demo: level 1 chosen from the list",
        "demo: level 1 (blocks, fewest moves 3) started",
        "demo: move 1, block D to (3,1)",
        "demo: move 2, block H to (6,1)",
        "demo: move 3, block A to (5,4)",
        "demo: level 1 won in 3 moves, 3 star(s)",
        "progress: saved level 1, 3 moves, 3 star(s)",
        "demo: interstitial shown",
        "demo: interstitial closed",
        "demo: level 2 (blocks, fewest moves 3) started",
        "demo: list of 60 levels from level 2",
        "demo: level 3 chosen from the list",
        "demo: level 3 (tiles, fewest moves 5) started",
        // the first tap, on 1 far from the blank, moved nothing
        "demo: move 1, tile 5 to row 3 column 2",
        "demo: hint: tile 8",
        "demo: move 2, tile 8 to row 3 column 3",
        "demo: hint: tile 6",
        "demo: move 3, tile 6 to row 2 column 3",
        "demo: hint: tile 5",
        "demo: move 4, tile 5 to row 2 column 2",
        // the free hints are used up
        "demo: rewarded video shown",
        "demo: reward earned",
        "demo: hint: tile 8",
        "demo: move 5, tile 8 to row 3 column 2",
        "demo: level 3 won in 5 moves, 3 star(s)",
        "progress: saved level 3, 5 moves, 3 star(s)",
        "demo: list of 60 levels from level 2",
        "demo: quit",
        "demo: OnTearDown",
    };
    EXPECT_EQ(DemoLines(r.out), expected) << r.out;

    // Quit ended the run in the frame after its press, long before the 600 frames.
    EXPECT_EQ(JsonLines(log).back()["frame"], 441);

    // The interstitial was shown between the win and level 2, the rewarded video before
    // the fourth hint, and the analytics saw each level start, hint and win.
    std::vector<std::string> events;
    for (const auto& line : JsonLines(sdk)) {
        if (line["call"] == "logEvent")
            events.push_back(line["args"]["name"].get<std::string>() + " " +
                             line["args"]["parameterValue"].get<std::string>());
        if (line["call"] == "interstitial.show") events.push_back("interstitial");
        if (line["call"] == "rewarded.show") events.push_back("rewarded");
    }
    const std::vector<std::string> expectedEvents = {
        "level_start 1", "level_win 1", "interstitial", "level_start 2", "level_start 3", "hint 3",
        "hint 3",        "hint 3",      "rewarded",     "hint 3",        "level_win 3"};
    EXPECT_EQ(events, expectedEvents);

    // the music, a click for each button and list item, a slide a move, a win a level
    auto plays = Plays(audio);
    EXPECT_EQ(plays["music"], 1);
    EXPECT_EQ(plays["click"], 10);
    EXPECT_EQ(plays["slide"], 8);
    EXPECT_EQ(plays["win"], 2);

    EXPECT_EQ(ProgressRows(tmp / "data"), (std::vector<std::vector<int>>{{1, 3, 3, 1}, {3, 3, 5, 1}}));

    for (const auto& shot : shots) {
        std::string why;
        auto image = platform::ReadPng((tmp / shot.name).string() + ".png");
        EXPECT_TRUE(MatchesGolden(image, std::string("docs/images/") + shot.name + ".png", why)) << shot.name << ": " << why;
    }
}

TEST(DemoPack, PackBuildsTheSeedDatabasesFromSql) {
    TempDir tmp;
    auto pack = Slidekit("pack examples/demo " + ShellQuote((tmp / "out").string()));
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    for (const char* name : {"levelsData.db", "userData.db"})
        EXPECT_TRUE(std::filesystem::is_regular_file(tmp / "out" / "StreamingAssets" / name)) << name;

    tmp.Write("bad/game.json", R"({"name": "bad", "identifier": "com.test.bad"})");
    tmp.Write("bad/scripts/Main.lua", "Main = {} function Main:Init() end");
    tmp.Write("bad/databases/levelsData.sql", "CREATE TABLE (oops;");
    auto bad = Slidekit("pack " + ShellQuote((tmp / "bad").string()) + " " + ShellQuote((tmp / "bad-out").string()));
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("databases/levelsData.sql"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace slidekit::testing
