// Profiling a game as its developer does: the demo run with --trace, opened as a
// viewer would read it, and with --stats.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "Slidekit.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

// Runs the demo with a fixed seed and a data directory under the fixture's own temporary
// directory. GoogleTest builds a new fixture for each test, so the two runs share no saved data.
// Each test adds its own flags through Run, requires exit code 0, then checks what the run wrote:
// the trace file in one, standard output in the other.
class DemoProfile : public ::testing::Test {
protected:
    ProgramResult Run(const std::string& args) {
        return Slidekit("run examples/demo --seed 1 --data-dir " + ShellQuote((tmp / "data").string()) + " " + args);
    }
    TempDir tmp;
};

TEST_F(DemoProfile, TraceShowsFramesPhasesScriptCallsByFileAndFunctionAndCounters) {
    const auto path = tmp / "trace.json";
    auto r = Run("--frames 40 --trace " + ShellQuote(path.string()) + " --screenshot 40:" +
                 ShellQuote((tmp / "shot.png").string()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(path);
    const auto trace = nlohmann::json::parse(in);

    std::set<std::uint64_t> frames;
    std::set<std::string> names;
    // Later samples overwrite earlier ones, so each counter ends up with its last value in file
    // order.
    std::map<std::string, double> lastCounter;
    for (const auto& e : trace["traceEvents"]) {
        if (e["ph"] == "C") lastCounter[e["name"]] = e["args"]["value"];
        // In the trace event format, X marks a complete event with a duration and C a counter
        // sample.
        if (e["ph"] != "X") continue;
        names.insert(e["name"].get<std::string>());
        if (e["name"] == "Frame") frames.insert(e["args"]["frame"].get<std::uint64_t>());
    }
    // The set drops repeats, so 40 distinct whole numbers with lowest 1 and highest 40 mean that
    // no frame is missing.
    EXPECT_EQ(frames.size(), 40u);
    EXPECT_EQ(*frames.begin(), 1u);
    EXPECT_EQ(*frames.rbegin(), 40u);
    for (const char* name : {"Physics", "Frame tick", "Continuations", "After frame", "End of frame", "Drawing",
                             "Audio mix", "Modules", "Behaviour frame tick", "Tweens"})
        EXPECT_TRUE(names.contains(name)) << name;
    // The main script's frame callback, by its file and function name.
    EXPECT_TRUE(names.contains("scripts/Main.lua:OnUpdate")) << ::testing::PrintToString(names);
    // Indexing a counter that was never traced inserts 0, which fails these comparisons too. Live
    // tweens may properly be 0 at the end, so only its presence is checked.
    EXPECT_GT(lastCounter["Lua memory (bytes)"], 10000);
    EXPECT_GT(lastCounter["Live objects"], 0);
    EXPECT_TRUE(lastCounter.contains("Live tweens"));
}

TEST_F(DemoProfile, StatsPrintTheSlowestFiveFramesWithTheirPhasesAndTheMemoryPeaks) {
    auto r = Run("--frames 30 --no-log --stats");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream out(r.out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    // Matches only at position 0, so other output may come before the summary.
    auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("slidekit run: 30 frames, mean engine time ", 0) == 0;
    });
    ASSERT_NE(at, lines.end()) << r.out;
    // Nine lines are read from here: summary, title, column header, five frame rows and the memory
    // peaks, at[0] to at[8].
    ASSERT_GE(lines.end() - at, 9) << r.out;
    EXPECT_EQ(at[1], "slowest frames (ms):");
    EXPECT_NE(at[2].find("Frame tick"), std::string::npos) << at[2];
    // Five rows: frame, total, then seven phases, slowest first; no phase above its frame.
    double previous = 1e300;
    std::set<int> seen;
    for (int row = 3; row < 8; ++row) {
        std::istringstream fields(at[row]);
        int frame = 0;
        double total = 0, phase = 0;
        ASSERT_TRUE(fields >> frame >> total) << at[row];
        EXPECT_TRUE(frame >= 1 && frame <= 30) << at[row];
        // insert reports false for a frame number already listed, so a repeated row fails.
        EXPECT_TRUE(seen.insert(frame).second) << at[row];
        EXPECT_LE(total, previous);
        previous = total;
        int phases = 0;
        while (fields >> phase) {
            // The small slack tolerates a phase printed marginally above its frame's total.
            EXPECT_LE(phase, total + 0.001) << at[row];
            ++phases;
        }
        EXPECT_EQ(phases, 7) << at[row];
    }
    EXPECT_TRUE(std::regex_match(at[8], std::regex(R"(peak Lua memory [0-9.]+ MB, peak resident memory [1-9][0-9.]* MB)")))
        << at[8];
    // The pattern above makes resident memory start with a nonzero digit but would accept 0.00 for
    // Lua, so that is ruled out here.
    EXPECT_EQ(at[8].find("peak Lua memory 0.00 MB"), std::string::npos) << at[8];
}

}  // namespace
}  // namespace slidekit::testing
