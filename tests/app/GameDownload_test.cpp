// A game that fetches its update pack with Download, run by the slidekit program:
// the network drops in one run, and the next process continues the file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "support/HttpTestServer.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

// Interrupts a download in one process and finishes it in another, with a local HTTP server on the
// far side. The first run leaves a partial file and a record of its version in the data folder;
// the second run has to pick both up, ask the server for the remainder and end with the same bytes
// as the original.
const std::string EXE = SLIDEKIT_EXE;

TEST(GameDownload, APackCutInOneRunContinuesInTheNextProcess) {
    // A fixed seed gives the same bytes on each run of the test, and random content makes a lost,
    // repeated or shifted piece show in the final comparison.
    std::mt19937 random(11);
    std::string pack(300000, '\0');
    for (char& c : pack) c = static_cast<char>(random() & 0xff);
    HttpTestServer server;
    server.Serve("/levels.pack", pack);

    TempDir dir;
    const auto game = dir / "game";
    ASSERT_EQ(RunProgram(EXE + " new " + ShellQuote(game.string())).exitCode, 0);
    std::ofstream(game / "scripts" / "Main.lua") << "Main = {}\n"
                                                 << "function Main:Init()\n"
                                                 << "  local d = Download.New('" << server.Url("/levels.pack")
                                                 << "', Download.updatePath .. 'levels.pack', 'build-7')\n"
                                                 << R"(  d:Start(function()
    print("download complete " .. d.len)
    Application.Quit()
  end, function(err)
    print("download failed at " .. d.len)
    Application.Quit()
  end)
end
)";
    const std::string run = EXE + " run " + ShellQuote(game.string()) + " --realtime --data-dir " +
                            ShellQuote((dir / "data").string());

    server.SetFaults("GET", {.cutAfter = 100000});
    auto first = RunProgram(run);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_NE(first.out.find("download failed at "), std::string::npos) << first.out;
    const std::string saved = (dir / "data" / "AssetBundles" / "Linux" / "levels.pack").string();
    std::ifstream record((dir / "data" / "AssetBundles" / "Linux" / "download.txt").string());
    std::string line;
    std::getline(record, line);
    EXPECT_EQ(line, saved + "=build-7");
    // How much reached the disk before the cut is not fixed, so the size is measured here and used
    // below to work out the range the second run must ask for.
    const auto held = std::filesystem::file_size(saved);
    EXPECT_GT(held, 0u);
    EXPECT_LE(held, 100000u);

    server.ClearFaults();
    // Forgets the first run's requests, so that the count and the index below concern the second
    // process.
    server.ClearRequests();
    auto second = RunProgram(run);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.out.find("download complete 300000"), std::string::npos) << second.out;
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Had 100000 bytes been kept, this would read "bytes=100000-300000".
    EXPECT_EQ(requests[1].headers["range"], "bytes=" + std::to_string(held) + "-300000");
    std::ifstream in(saved, std::ios::binary);
    // Compared inside EXPECT_TRUE so that a mismatch does not print 300000 raw bytes.
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == pack);
}

}  // namespace
}  // namespace slidekit::testing
